#pragma once

#include <string>

namespace platform {

// UTF-8 text as the wide text of the Windows API, and back.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace platform
