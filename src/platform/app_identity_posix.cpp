/*
 * Outside Windows there is no taskbar identity, so nothing is done.
 */
#include "platform/app_identity.h"

namespace platform {

void set_app_user_model_id() {}

}  // namespace platform
