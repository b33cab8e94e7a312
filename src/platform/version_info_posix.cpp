/*
 * No version resources here: every path gives empty text.
 */
#include "platform/version_info.h"

namespace platform {

std::string file_version(const std::wstring&) {
    return {};
}

}  // namespace platform
