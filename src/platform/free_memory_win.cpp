#include "platform/free_memory.h"

namespace platform {

// The system's heap returns whole free regions by itself.
void return_free_memory() {}

}  // namespace platform
