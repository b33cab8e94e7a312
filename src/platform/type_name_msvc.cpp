#include "platform/type_name.h"

namespace platform {

// Visual C++ gives readable names already ("class std::runtime_error").
std::string readable_type_name(const std::type_info& type) {
    return type.name();
}

}  // namespace platform
