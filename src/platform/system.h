#pragma once

namespace platform {

// Whether the program runs on the system whose services this layer wraps.
#ifdef _WIN32
inline constexpr bool IS_WINDOWS = true;
#else
inline constexpr bool IS_WINDOWS = false;
#endif

}  // namespace platform
