#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/type_name.h"

namespace platform {

// g++ and clang give mangled names, on Windows too.
std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace platform
