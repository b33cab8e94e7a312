#pragma once

#include <string>
#include <typeinfo>

namespace platform {

// The C++ name of a type as a reader writes it ("std::runtime_error"), for log records.
std::string readable_type_name(const std::type_info& type);

}  // namespace platform
