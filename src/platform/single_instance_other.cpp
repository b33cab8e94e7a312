/*
 * A checker holding nothing: it never reports another instance, and close only clears the handle.
 */
#include "platform/single_instance.h"

#include <utility>

namespace platform {

SingleInstanceChecker::SingleInstanceChecker(std::string app_key) : _app_key(std::move(app_key)) {}

SingleInstanceChecker::~SingleInstanceChecker() { close(); }

void SingleInstanceChecker::close() { _handle = nullptr; }

}  // namespace platform
