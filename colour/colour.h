// SPDX-License-Identifier: MIT
// The colour value that the program samples and the texts it shows for it: one decimal number,
// the three channels, "$" + blue-green-red hex and "#" + red-green-blue hex. Pure conversions;
// the only outside question is the RGB value of a system colour, which the platform's own file
// of this folder answers. It knows nothing of screens or windows.
#pragma once

#include <cstdint>
#include <string>

// Red in bits 0-7, green in 8-15, blue in 16-23; a negative value names a system colour by its
// low byte. A failed screen read (CLR_INVALID) is -1.
using TColor = std::int32_t;

constexpr TColor RgbColor(unsigned red, unsigned green, unsigned blue) {
    return static_cast<TColor>((red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16);
}

// The RGB value of a system colour as the platform has it: Windows' own on Windows, Windows'
// defaults elsewhere; 0 for an index the platform doesn't know.
std::uint32_t SystemColor(int index);
// Windows' default system colours, COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30), as RGB; 0 for
// any other index.
std::uint32_t DefaultSystemColor(int index);

// The colour itself when not negative, else the system colour named by its low byte.
TColor ResolveColor(TColor c);

// The channels always come from the unresolved bytes.
unsigned RedChannel(TColor c);
unsigned GreenChannel(TColor c);
unsigned BlueChannel(TColor c);

// Decimal digits of the resolved colour.
std::string ColorDecimalText(TColor c);
// Decimal digits of one channel, no leading zeros.
std::string ChannelText(unsigned channel);
// "$" and the resolved colour in uppercase hex, at least six digits, never cut.
std::string ColorBgrText(TColor c);
// "#" and the unresolved red, green and blue bytes, two uppercase hex digits each.
std::string ColorHtmlText(TColor c);
