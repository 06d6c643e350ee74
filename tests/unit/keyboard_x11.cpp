// SPDX-License-Identifier: MIT
// The keyboard on X11: key codes of a PC keyboard under evdev, keysyms as the US layout gives
// them (values from X11/keysymdef.h), translated as the Qt backend translates them.
#include "keyboard.h"

#include "vcl/qt/x11_keys.h"

#include <cstdint>

namespace keyboard {
namespace {

struct Codes {
    std::uint32_t keyCode;
    std::uint32_t keysym;
    // What the keypad types as a digit; 0 for another key.
    std::uint32_t digit;
};

Codes codes(Key key) {
    switch (key) {
    case Key::Left:
        return {113, 0xff51, 0};
    case Key::Right:
        return {114, 0xff53, 0};
    case Key::Keypad4:
        return {83, 0xff96, 0xffb4}; // KP_Left, KP_4
    case Key::LeftControl:
        return {37, 0xffe3, 0};
    case Key::RightControl:
        return {105, 0xffe4, 0};
    case Key::Shift:
        return {50, 0xffe1, 0};
    }
    return {};
}

int typed(Key key, bool keypadArrows) {
    Codes c = codes(key);
    return vcl::VirtualKeyFromKeysym(c.digit != 0 && !keypadArrows ? c.digit : c.keysym);
}

} // namespace

void Feed(Key key, Event event, bool keypadArrows) {
    const std::uint32_t code = codes(key).keyCode;
    const int virtualKey = typed(key, keypadArrows);
    // X repeats a held key as a release and a press, both marked as repeats.
    if (event == Event::Repeat) {
        screen::NoteKeyEvent(code, virtualKey, false, true);
    }
    screen::NoteKeyEvent(code, virtualKey, event != Event::Release, event == Event::Repeat);
}

// X tells which key codes are down, and the keymap what each types.
std::vector<screen::HeldKey> Held(const std::vector<Key>& keys, bool keypadArrows) {
    std::vector<screen::HeldKey> held;
    for (Key key : keys) {
        held.push_back({codes(key).keyCode, typed(key, keypadArrows)});
    }
    return held;
}

} // namespace keyboard
