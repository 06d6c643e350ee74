// SPDX-License-Identifier: MIT
// The colour value that the program samples and the texts it shows for it: one decimal number,
// the three channels, "$" + blue-green-red hex and "#" + red-green-blue hex. Pure conversions;
// the only outside question is the RGB value of a system colour, asked of the screen services.
#pragma once

#include <cstdint>
#include <string>

// Red in bits 0-7, green in 8-15, blue in 16-23; a negative value names a system colour by its
// low byte. A failed screen read (CLR_INVALID) is -1.
using TColor = std::int32_t;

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
