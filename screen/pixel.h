// SPDX-License-Identifier: MIT
// Turns a pixel value of a TrueColor or DirectColor screen into a TColor, using the visual's
// channel masks, so that 15-, 16-, 24-, 30- and 32-bit screens all give the 8-bit channels that
// the X server itself gives for that pixel. It knows nothing of X connections.
#pragma once

#include "colour/colour.h"

namespace screen {

struct PixelMasks {
    unsigned long red = 0;
    unsigned long green = 0;
    unsigned long blue = 0;
};

TColor DecodePixel(unsigned long pixel, const PixelMasks& masks);

} // namespace screen
