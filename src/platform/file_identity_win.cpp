/*
 * Tells whether two paths name one file by the volume serial number and the 64-bit file index that
 * Windows reports for an open handle; when either path cannot be opened, it compares the file
 * names ordinally, ignoring case, and then the identities of the two parent folders.
 */
#include <windows.h>

#include <optional>
#include <tuple>

#include "platform/file_identity.h"

namespace platform {

namespace {

using Identity = std::tuple<DWORD, DWORD, DWORD>;

// Nothing when the path cannot be opened or its information cannot be read.
std::optional<Identity> identity(const std::filesystem::path& path) {
    // No access rights are asked for: the file is only named, never read. Folders need the
    // backup-semantics flag to be opened at all.
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information = {};
    const BOOL known = GetFileInformationByHandle(handle, &information);
    // Closed before the check, so the handle never outlives a failed query.
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                    information.nFileIndexLow};
}

bool same_name(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::wstring first = a.filename().wstring();
    const std::wstring second = b.filename().wstring();
    // TRUE ignores case, ordinally, without the user's locale.
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = identity(a);
    const auto second = identity(b);
    if (first && second) return *first == *second;
    if (!same_name(a, b)) return false;
    const auto first_folder = identity(std::filesystem::absolute(a).parent_path());
    return first_folder && first_folder == identity(std::filesystem::absolute(b).parent_path());
}

}  // namespace platform
