/*
 * Turns the fixed file information of a version resource into "a.b.c.d" from two little-endian
 * 32-bit words.
 */
#include "platform/version_info.h"

namespace platform {

namespace {
std::uint32_t read_le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}
}  // namespace

std::string version_from_fixed_info(const std::uint8_t* block, std::size_t length) {
    if (block == nullptr || length < 16) return {};
    const std::uint32_t high = read_le32(block + 8);
    const std::uint32_t low = read_le32(block + 12);
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
           std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

}  // namespace platform
