/*
 * Reads an executable's file version by loading version.dll at run time, resolving its three
 * functions by name, reading the whole version resource into a buffer, and querying its root
 * block, which version_from_fixed_info decodes.
 */
#include <windows.h>
#include "platform/version_info.h"

#include <system_error>
#include <vector>

namespace platform {

namespace {
// Throws std::system_error naming the function when the library lacks it.
template <typename Function>
Function load_function(HMODULE library, const char* name) {
    auto function =
        reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    if (function == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), name);
    }
    return function;
}

// Frees the library on every way out, including the throws of load_function.
struct LibraryGuard {
    HMODULE handle;
    ~LibraryGuard() { FreeLibrary(handle); }
};
}  // namespace

std::string file_version(const std::wstring& path) {
    using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

    HMODULE library = LoadLibraryW(L"version.dll");
    if (library == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "LoadLibraryW(version) failed");
    }
    LibraryGuard guard{library};
    auto get_size = load_function<SizeFunction>(library, "GetFileVersionInfoSizeW");
    auto get_info = load_function<InfoFunction>(library, "GetFileVersionInfoW");
    auto query = load_function<QueryFunction>(library, "VerQueryValueW");

    const DWORD size = get_size(path.c_str(), nullptr);
    // Zero means no readable version resource; the answer is empty text.
    if (size == 0) return {};
    std::vector<std::uint8_t> buffer(size);
    if (!get_info(path.c_str(), 0, size, buffer.data())) return {};
    void* block = nullptr;
    UINT length = 0;
    // A single backslash names the root block, the fixed file information.
    if (!query(buffer.data(), L"\\", &block, &length)) return {};
    return version_from_fixed_info(static_cast<const std::uint8_t*>(block), length);
}

}  // namespace platform
