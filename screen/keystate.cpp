// SPDX-License-Identifier: MIT
#include "keystate.h"

#include "screen.h"

#include <algorithm>
#include <array>

namespace screen {
namespace {

// For each physical key that is down, the virtual key its press began (0 for none): the release
// ends that one, whatever the release itself says.
std::array<int, 256> pressedAs{};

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

void NoteKeyEvent(std::uint32_t physicalKey, std::uint32_t keysym, bool pressed, bool autoRepeat) {
    if (physicalKey >= pressedAs.size() || autoRepeat) {
        return;
    }
    int& key = pressedAs[physicalKey];
    if (!pressed) {
        key = 0;
    } else if (key == 0) {
        key = VirtualKeyFromKeysym(keysym);
    }
}

void NoteWindowActivated(const std::vector<HeldKey>& held) {
    pressedAs.fill(0);
    for (const HeldKey& key : held) {
        NoteKeyEvent(key.physicalKey, key.keysym, true, false);
    }
}

void NoteWindowDeactivated() {
    pressedAs.fill(0);
}

std::int16_t GetKeyState(int virtualKey) {
    if (virtualKey <= 0) {
        return 0;
    }
    // Windows sets the high-order bit for a key that is down.
    const bool down = std::find(pressedAs.begin(), pressedAs.end(), virtualKey) != pressedAs.end();
    return down ? std::int16_t{-128} : std::int16_t{0};
}

} // namespace screen
