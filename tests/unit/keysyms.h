// SPDX-License-Identifier: MIT
// X keysym values (X11/keysymdef.h) of the keys that tests press, without Xlib's headers, and
// key codes for them.
#pragma once

#include <cstdint>

namespace keysym {

inline constexpr std::uint32_t Left = 0xff51;
inline constexpr std::uint32_t Up = 0xff52;
inline constexpr std::uint32_t Right = 0xff53;
inline constexpr std::uint32_t Down = 0xff54;
inline constexpr std::uint32_t KP_Left = 0xff96;
inline constexpr std::uint32_t Control_L = 0xffe3;
inline constexpr std::uint32_t Control_R = 0xffe4;
inline constexpr std::uint32_t Shift_L = 0xffe1;
inline constexpr std::uint32_t c = 0x0063;
inline constexpr std::uint32_t KP_4 = 0xffb4;

// A physical key for each keysym above, distinct as a keyboard's key codes are; the keypad keys
// are one key whatever they type.
constexpr std::uint32_t keyOf(std::uint32_t keysym) {
    return keysym == KP_4 ? keyOf(KP_Left) : keysym & 0xFF;
}

} // namespace keysym
