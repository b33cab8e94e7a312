#include "widgets/native_display.h"

// Qt was built without X11 here: no platform needs a connection of its own.
void* native_display() {
    return nullptr;
}
