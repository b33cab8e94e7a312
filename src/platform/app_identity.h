#pragma once

#include "platform/product_name.h"

namespace platform {

inline constexpr const wchar_t* APP_USER_MODEL_ID = L"" PINVORA_NAME ".App";

// Sets the taskbar identity of the process; does nothing outside Windows.
// Throws std::system_error when the system function cannot be reached.
void set_app_user_model_id();

}  // namespace platform
