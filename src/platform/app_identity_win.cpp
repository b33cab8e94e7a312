#include "platform/app_identity.h"

#include <windows.h>

#include <system_error>

namespace platform {

void set_app_user_model_id() {
    // Looked up at run time: the function lives in shell32 from Windows 7 on, and its result
    // code is deliberately not examined.
    using SetIdFunction = HRESULT(WINAPI*)(PCWSTR);
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "LoadLibraryW(shell32) failed");
    }
    auto function = reinterpret_cast<SetIdFunction>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")));
    if (function == nullptr) {
        const DWORD error = GetLastError();
        FreeLibrary(shell);
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "SetCurrentProcessExplicitAppUserModelID not found");
    }
    function(APP_USER_MODEL_ID);
    FreeLibrary(shell);
}

}  // namespace platform
