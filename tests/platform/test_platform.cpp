#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/hotkey_backend.h"
#include "platform/single_instance.h"
#include "platform/system.h"
#include "platform/version_info.h"

namespace {

std::vector<std::uint8_t> fixed_info(std::uint32_t high, std::uint32_t low) {
    std::vector<std::uint8_t> block(52, 0);
    auto put = [&](std::size_t offset, std::uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) block[offset + byte] = (word >> (8 * byte)) & 0xFF;
    };
    put(0, 0xFEEF04BD);
    put(8, high);
    put(12, low);
    return block;
}

TEST(VersionInfo, DecodesTheFileVersionWords) {
    const auto block = fixed_info((1u << 16) | 0, (1u << 16) | 0);
    EXPECT_EQ(platform::version_from_fixed_info(block.data(), block.size()), "1.0.1.0");
    const auto other = fixed_info((1u << 16) | 2, (3u << 16) | 10);
    EXPECT_EQ(platform::version_from_fixed_info(other.data(), other.size()), "1.2.3.10");
}

TEST(VersionInfo, ShortBlockGivesNoVersion) {
    const auto block = fixed_info(1, 1);
    EXPECT_EQ(platform::version_from_fixed_info(block.data(), 15), "");
    EXPECT_EQ(platform::version_from_fixed_info(nullptr, 0), "");
}

TEST(SingleInstance, CloseIsIdempotent) {
    platform::SingleInstanceChecker checker("pinvora_test_close_twice");
    EXPECT_FALSE(checker.is_running());
    checker.close();
    checker.close();
    EXPECT_FALSE(checker.holds_handle());
}

#ifndef _WIN32
TEST(OtherSystems, ServicesReportThemselvesUnavailable) {
    platform::SingleInstanceChecker first;
    platform::SingleInstanceChecker second;
    EXPECT_FALSE(first.is_running());
    EXPECT_FALSE(second.is_running());
    EXPECT_EQ(platform::make_native_hotkey_backend(), nullptr);
    int not_a_message = 0;
    EXPECT_FALSE(platform::hotkey_id_from_native_message(&not_a_message).has_value());
    EXPECT_EQ(platform::file_version(L"/bin/sh"), "");
    EXPECT_FALSE(platform::IS_WINDOWS);
}
#endif

}  // namespace
