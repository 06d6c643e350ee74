// SPDX-License-Identifier: MIT
#include "x11_display.h"
#include "x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace vcl {

// Through XCB rather than Xlib: the connection's setup says all this, and XCB opens it without
// Xlib's locale and extension set-up, which the program's start would wait for.
XDisplayCheck CheckXDisplay() {
    XDisplayCheck check;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return check;
    }
    check.opened = true;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < screenNumber && screens.rem > 0; ++skipped) {
        xcb_screen_next(&screens);
    }
    if (screens.rem > 0) {
        const xcb_screen_t* screen = screens.data;
        check.depth = screen->root_depth;
        for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == screen->root_visual) {
                    const auto kind = visuals.data->_class;
                    check.trueColour = kind == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                       kind == XCB_VISUAL_CLASS_DIRECT_COLOR;
                }
            }
        }
    }
    xcb_disconnect(connection);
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
