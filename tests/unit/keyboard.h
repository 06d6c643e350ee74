// SPDX-License-Identifier: MIT
// A keyboard as the platforms give it to the program's window, for tests of a backend's keys:
// each backend's adapter (keyboard_x11.cpp, keyboard_win32.cpp) turns a key event into what its
// platform delivers (an X key code and keysym, or a Windows key message) and feeds that to the
// key-state table through the backend's own translation, as the backend does.
#pragma once

#include "screen/keystate.h"

#include <vector>

namespace keyboard {

// The keys that the cases press: the keypad's 4 types the left arrow or a digit.
enum class Key { Left, Right, Keypad4, LeftControl, RightControl, Shift };

// A press, a press that the platform repeats while the key is held, or a release.
enum class Event { Press, Repeat, Release };

// One event of a key; keypadArrows: whether the keypad types arrows now (Num Lock and Shift).
void Feed(Key key, Event event, bool keypadArrows);

// The keys held as the window becomes active, as the backend reads the keyboard then.
std::vector<screen::HeldKey> Held(const std::vector<Key>& keys, bool keypadArrows);

} // namespace keyboard
