// SPDX-License-Identifier: MIT
#include "x11_display.h"

#include <X11/Xlib.h>

namespace vcl {

bool CanOpenXDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

} // namespace vcl
