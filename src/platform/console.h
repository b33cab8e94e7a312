#pragma once

namespace platform {

// Whether the process has a usable standard error stream. A windowed executable started
// without a console has none.
bool has_standard_error();

}  // namespace platform
