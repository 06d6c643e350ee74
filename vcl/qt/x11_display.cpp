// SPDX-License-Identifier: MIT
#include "x11_display.h"
#include "x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace vcl {

XDisplayCheck CheckXDisplay() {
    XDisplayCheck check;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return check;
    }
    check.opened = true;
    const int screen = DefaultScreen(display);
    check.depth = DefaultDepth(display, screen);
    const int kind = DefaultVisual(display, screen)->c_class;
    check.trueColour = kind == TrueColor || kind == DirectColor;
    XCloseDisplay(display);
    return check;
}

std::vector<screen::HeldKey> HeldKeys(Display* display) {
    std::vector<screen::HeldKey> held;
    if (display == nullptr) {
        return held;
    }
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    // As an event's state field holds them: the modifiers, and the group above them.
    const unsigned modifiers = (static_cast<unsigned>(state.group) & 0x3u) << 13 |
                               (static_cast<unsigned>(state.mods) & 0xFFu);
    // X key codes run from 8 to 255.
    for (unsigned code = 8; code < 256; ++code) {
        if ((static_cast<unsigned char>(keys[code / 8]) & (1u << (code % 8))) == 0) {
            continue;
        }
        unsigned consumed = 0;
        KeySym keysym = NoSymbol;
        if (XkbLookupKeySym(display, static_cast<KeyCode>(code), modifiers, &consumed, &keysym) &&
            keysym != NoSymbol) {
            held.push_back({code, VirtualKeyFromKeysym(static_cast<std::uint32_t>(keysym))});
        }
    }
    return held;
}

} // namespace vcl
