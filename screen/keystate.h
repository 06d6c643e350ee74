// SPDX-License-Identifier: MIT
// The key states behind GetKeyState where the platform keeps none per program (X11): a key is
// down from the press to the release that this program's window received, and every key is up
// while the window is not the active one. A key is one physical key: its release ends whatever
// its press began, even when Num Lock or Shift changed meanwhile what the key types. The toolkit
// layer feeds it the window's key events and the keys held when the window becomes active, each
// translated to a virtual-key code; it does not read the keyboard itself and knows no keysyms.
#pragma once

#include <cstdint>
#include <vector>

namespace screen {

// A key event of the program's window: physicalKey names the key (below 256, as X key codes
// are), virtualKey is what it pressed as a virtual-key code, 0 for a key the program does not
// track. Auto-repeat changes nothing, so a held key stays down.
void NoteKeyEvent(std::uint32_t physicalKey, int virtualKey, bool pressed, bool autoRepeat);

struct HeldKey {
    std::uint32_t physicalKey;
    int virtualKey;
};

// The window became the active one with these keys down: they count as pressed from now on.
void NoteWindowActivated(const std::vector<HeldKey>& held);

// The window stopped being the active one: it sees no more releases, so every key goes up.
void NoteWindowDeactivated();

} // namespace screen
