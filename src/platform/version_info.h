#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// "a.b.c.d" from the root block of a version resource (the fixed file information), or empty
// text when the block is shorter than 16 bytes. The words at bytes 8 and 12 hold the version.
std::string version_from_fixed_info(const std::uint8_t* block, std::size_t length);

// The file version of an executable as "a.b.c.d", or empty text when it has no readable
// version resource (always empty outside Windows). Throws std::system_error when the system's
// version library cannot be used.
std::string file_version(const std::wstring& path);

}  // namespace platform
