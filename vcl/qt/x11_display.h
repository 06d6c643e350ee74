// SPDX-License-Identifier: MIT
// What the backend asks of the X server itself: before Qt opens the display, whether it can be
// opened at all and whether its screen has colours the program can read; later, which keys are
// held. Apart from the rest of the backend because Xlib's macros clash with Qt's names.
#pragma once

#include "screen/keystate.h"

#include <vector>

struct _XDisplay;

namespace vcl {

struct XDisplayCheck {
    bool opened = false;
    // The depth of the default screen's root window, in bits.
    int depth = 0;
    // Its pixels are red, green and blue values, not indexes into a palette.
    bool trueColour = false;
};

XDisplayCheck CheckXDisplay();

// The keys that are down on the keyboard now, each as the virtual key it types with the
// modifiers and Num Lock as they are; none without a display.
std::vector<screen::HeldKey> HeldKeys(_XDisplay* display);

} // namespace vcl
