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

} // namespace

void NoteKeyEvent(std::uint32_t physicalKey, int virtualKey, bool pressed, bool autoRepeat) {
    if (physicalKey >= pressedAs.size() || autoRepeat) {
        return;
    }
    int& key = pressedAs[physicalKey];
    if (!pressed) {
        key = 0;
    } else if (key == 0) {
        key = virtualKey;
    }
}

void NoteWindowActivated(const std::vector<HeldKey>& held) {
    pressedAs.fill(0);
    for (const HeldKey& key : held) {
        NoteKeyEvent(key.physicalKey, key.virtualKey, true, false);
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
