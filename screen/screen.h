// SPDX-License-Identifier: MIT
// The operating system's services that the program uses: read and move the pointer, read the
// state of a key, read one pixel of the screen. One backend per platform implements them; none
// reports a failure beyond what each result says.
#pragma once

#include "colour/colour.h"

#include <cstdint>

// A screen position in physical pixels; the origin is the top-left corner of the primary
// monitor, so monitors left of or above it give negative values.
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

namespace screen {

// Windows' virtual-key codes VK_LEFT ... VK_RCONTROL, named apart from windows.h's macros.
inline constexpr int VkLeft = 0x25;
inline constexpr int VkUp = 0x26;
inline constexpr int VkRight = 0x27;
inline constexpr int VkDown = 0x28;
inline constexpr int VkLControl = 0xA2;
inline constexpr int VkRControl = 0xA3;

// CLR_INVALID as a TColor.
inline constexpr TColor ClrInvalid = -1;

// Fills point with the pointer's position; leaves it as it was when that can't be read.
bool GetCursorPos(TPoint* point);
// Moves the pointer; the platform keeps it on the screen.
bool SetCursorPos(int x, int y);
// Negative while the key is down, as this program's window has seen it.
std::int16_t GetKeyState(int virtualKey);
// The colour of one screen pixel, ClrInvalid where the screen can't be read there.
TColor GetScreenPixel(int x, int y);

} // namespace screen
