// SPDX-License-Identifier: MIT
#include "keystate.h"

#include "screen.h"

#include <array>

namespace screen {
namespace {

std::array<bool, 256> keyDown{};

struct KeysymKey {
    std::uint32_t keysym;
    int virtualKey;
};

// X keysym values (X11/keysymdef.h); the keypad arrows act as arrows, as on Windows with Num
// Lock off.
constexpr KeysymKey keysymKeys[] = {
    {0xff51, VkLeft},     {0xff52, VkUp},       {0xff53, VkRight}, {0xff54, VkDown},
    {0xff96, VkLeft},     {0xff97, VkUp},       {0xff98, VkRight}, {0xff99, VkDown},
    {0xffe3, VkLControl}, {0xffe4, VkRControl},
};

} // namespace

int VirtualKeyFromKeysym(std::uint32_t keysym) {
    for (const auto& entry : keysymKeys) {
        if (entry.keysym == keysym) {
            return entry.virtualKey;
        }
    }
    return 0;
}

void NoteKeyEvent(std::uint32_t keysym, bool pressed, bool autoRepeat) {
    int key = VirtualKeyFromKeysym(keysym);
    if (key == 0 || (!pressed && autoRepeat)) {
        return;
    }
    keyDown[static_cast<unsigned>(key)] = pressed;
}

void NoteWindowDeactivated() {
    keyDown.fill(false);
}

std::int16_t GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keyDown.size())) {
        return 0;
    }
    // Windows sets the high-order bit for a key that is down.
    return keyDown[static_cast<unsigned>(virtualKey)] ? std::int16_t{-128} : std::int16_t{0};
}

} // namespace screen
