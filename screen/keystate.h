// SPDX-License-Identifier: MIT
// The key states behind GetKeyState where the platform keeps none per program (X11): a key is
// down from the press to the release that this program's window received, and every key is up
// while the window is not the active one. The toolkit layer feeds it the window's key events; it
// does not read the keyboard itself.
#pragma once

#include <cstdint>

namespace screen {

// The virtual-key code of an X keysym, or 0 for a key the program does not track.
int VirtualKeyFromKeysym(std::uint32_t keysym);

// A key event of the program's window. Releases that auto-repeat makes are ignored, so a held
// key stays down.
void NoteKeyEvent(std::uint32_t keysym, bool pressed, bool autoRepeat);

// The window stopped being the active one: it sees no more releases, so every key goes up.
void NoteWindowDeactivated();

} // namespace screen
