// SPDX-License-Identifier: MIT
// The keyboard on Windows: the scan codes of a PC keyboard (the extended-key flag as bit 8) and
// the virtual keys that Windows puts in key messages, translated as the Win32 backend's hook
// translates them.
#include "keyboard.h"

#include "vcl/win32/win32_keys.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace keyboard {
namespace {

struct Codes {
    std::uint32_t scanCode;
    std::uint32_t virtualKey;
    // What the keypad types as a digit; 0 for another key.
    std::uint32_t digit;
    // What GetAsyncKeyState knows it by, where that is not what its messages say.
    std::uint32_t heldAs;
};

Codes codes(Key key) {
    switch (key) {
    case Key::Left:
        return {0x14B, VK_LEFT, 0, 0};
    case Key::Right:
        return {0x14D, VK_RIGHT, 0, 0};
    case Key::Keypad4:
        return {0x04B, VK_LEFT, VK_NUMPAD4, 0};
    case Key::LeftControl:
        return {0x01D, VK_CONTROL, 0, VK_LCONTROL};
    case Key::RightControl:
        return {0x11D, VK_CONTROL, 0, VK_RCONTROL};
    case Key::Shift:
        return {0x02A, VK_SHIFT, 0, VK_LSHIFT};
    }
    return {};
}

std::uint32_t typed(Key key, bool keypadArrows) {
    Codes c = codes(key);
    return c.digit != 0 && !keypadArrows ? c.digit : c.virtualKey;
}

} // namespace

// A key message's lParam: repeat count 1, the scan code, the extended-key flag, the key's
// previous state (bit 30: set on a repeat and a release) and the transition (bit 31: a release).
void Feed(Key key, Event event, bool keypadArrows) {
    const std::uint32_t code = codes(key).scanCode;
    const std::uint32_t flags = 1u | (code & 0xFFu) << 16 | (code >> 8 & 1u) << 24 |
                                (event != Event::Press ? 1u : 0u) << 30 |
                                (event == Event::Release ? 1u : 0u) << 31;
    vcl::win32::KeyMessage message = vcl::win32::KeyFromMessage(typed(key, keypadArrows), flags);
    screen::NoteKeyEvent(message.physicalKey, message.virtualKey, message.pressed,
                         message.autoRepeat);
}

// Windows tells which virtual keys are down, not which keys.
std::vector<screen::HeldKey> Held(const std::vector<Key>& keys, bool keypadArrows) {
    return vcl::win32::HeldKeysFrom([&](int wanted) {
        return std::ranges::any_of(keys, [&](Key key) {
            std::uint32_t heldAs = codes(key).heldAs;
            return static_cast<int>(heldAs != 0 ? heldAs : typed(key, keypadArrows)) == wanted;
        });
    });
}

} // namespace keyboard
