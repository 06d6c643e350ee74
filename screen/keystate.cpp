// SPDX-License-Identifier: MIT
#include "keystate.h"

#include "screen.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace screen {
namespace {

// Each physical key that is down, and the virtual key its press began (0 for none): the release
// ends that one, whatever the release itself says.
struct Pressed {
    bool down = false;
    int virtualKey = 0;
    // Found held as the window became active, where the platform named the key by what it
    // types and not by where it is (Windows): a release whose press this program never saw
    // may be this key's.
    bool sinceActivation = false;
};
std::array<Pressed, PhysicalKeys> pressedAs{};
// How many physical keys hold each virtual key down, so that asking for one is one look.
std::array<int, 256> holding{};
// Counted on the toolkit's thread, read by services on threads of their own.
std::atomic<std::uint32_t> activations{0};

int* holdersOf(int virtualKey) {
    return virtualKey > 0 && virtualKey < static_cast<int>(holding.size())
               ? &holding[static_cast<std::size_t>(virtualKey)]
               : nullptr;
}

// Every change of a physical key goes through here.
void become(Pressed& key, const Pressed& now) {
    if (int* holders = key.down ? holdersOf(key.virtualKey) : nullptr) {
        --*holders;
    }
    key = now;
    if (int* holders = key.down ? holdersOf(key.virtualKey) : nullptr) {
        ++*holders;
    }
}

void releaseAll() {
    pressedAs.fill({});
    holding.fill(0);
}

void release(std::uint32_t physicalKey, int virtualKey) {
    Pressed& key = pressedAs[physicalKey];
    if (key.down) {
        become(key, {});
        return;
    }
    // The press was not seen here: the key was held as the window became active.
    if (virtualKey == 0) {
        return;
    }
    auto held = std::ranges::find_if(pressedAs, [virtualKey](const Pressed& other) {
        return other.sinceActivation && other.virtualKey == virtualKey;
    });
    if (held != pressedAs.end()) {
        become(*held, {});
    }
}

} // namespace

void NoteKeyEvent(std::uint32_t physicalKey, int virtualKey, bool pressed, bool autoRepeat) {
    if (physicalKey >= pressedAs.size() || autoRepeat) {
        return;
    }
    if (!pressed) {
        release(physicalKey, virtualKey);
    } else if (!pressedAs[physicalKey].down) {
        become(pressedAs[physicalKey], {true, virtualKey, false});
    }
}

void NoteWindowActivated(const std::vector<HeldKey>& held) {
    ++activations;
    releaseAll();
    for (const HeldKey& key : held) {
        if (key.physicalKey < pressedAs.size()) {
            become(pressedAs[key.physicalKey], {true, key.virtualKey, true});
        }
    }
}

void NoteWindowDeactivated() {
    releaseAll();
}

std::uint32_t WindowActivations() {
    return activations;
}

std::int16_t GetKeyState(int virtualKey) {
    const int* holders = holdersOf(virtualKey);
    // Windows sets the high-order bit for a key that is down.
    return holders != nullptr && *holders > 0 ? std::int16_t{-128} : std::int16_t{0};
}

} // namespace screen
