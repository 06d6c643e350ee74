// SPDX-License-Identifier: MIT
// The X keysyms of the keys that the program watches, as Windows' virtual-key codes: the Qt
// backend translates each key event with it before the key-state table sees it.
#pragma once

#include <cstdint>

namespace vcl {

// The virtual-key code of an X keysym, or 0 for a key the program does not track. The keypad's
// arrows are arrows, as on Windows with Num Lock off; its digits are no arrows.
int VirtualKeyFromKeysym(std::uint32_t keysym);

} // namespace vcl
