// SPDX-License-Identifier: MIT
// The key states behind GetKeyState, on every platform: a key is down from the press to the
// release that this program's window received, and every key is up while the window is not the
// active one (X11 keeps no such state per program, and Windows' own keeps a key down whose
// release went to another program). A key is one physical key: its release ends whatever its
// press began, even when Num Lock or Shift changed meanwhile what the key types. The toolkit
// layer feeds it the window's key events and the keys held when the window becomes active, each
// translated to a virtual-key code; it does not read the keyboard itself and knows no keysyms.
#pragma once

#include <cstdint>
#include <vector>

namespace screen {

// How many physical keys there are: X key codes are below 256, Windows' scan codes too, with the
// extended-key flag above them.
inline constexpr std::uint32_t PhysicalKeys = 512;

// A key event of the program's window: physicalKey names the key (below PhysicalKeys),
// virtualKey is what it pressed as a virtual-key code, 0 for a key the program does not track.
// Auto-repeat changes nothing, so a held key stays down.
void NoteKeyEvent(std::uint32_t physicalKey, int virtualKey, bool pressed, bool autoRepeat);

struct HeldKey {
    std::uint32_t physicalKey;
    int virtualKey;
};

// The window became the active one with these keys down: they count as pressed from now on.
// Where the platform could say only what a held key types (Windows), a release whose press was
// never seen ends the held key that typed the same.
void NoteWindowActivated(const std::vector<HeldKey>& held);

// The window stopped being the active one: it sees no more releases, so every key goes up.
void NoteWindowDeactivated();

// How many times the window has become the active one, from any thread: a service that may ask
// the user something only when the user turns to the program waits for the next.
std::uint32_t WindowActivations();

} // namespace screen
