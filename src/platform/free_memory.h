#pragma once

namespace platform {

// Hands the heap's free pages back to the system. The start reads every note and prepares
// the search in memory it frees again; without this the allocator keeps those pages written
// and the program's memory stays at the start's peak.
void return_free_memory();

}  // namespace platform
