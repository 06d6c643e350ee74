// SPDX-License-Identifier: MIT
#include "pixel.h"

#include <bit>

namespace screen {
namespace {

// One channel as the X server gives it in 8 bits: wider channels keep their top bits, and
// narrower ones repeat their bits until 8 are filled (5 bits abcde: abcdeabc), as the server
// expands a colour when it is asked for it.
unsigned channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    auto shift = std::countr_zero(mask);
    auto bits = std::popcount(mask);
    auto value = (pixel & mask) >> shift;
    if (bits >= 8) {
        return static_cast<unsigned>(value >> (bits - 8));
    }
    unsigned long repeated = 0;
    int filled = 0;
    for (; filled < 8; filled += bits) {
        repeated = repeated << bits | value;
    }
    return static_cast<unsigned>(repeated >> (filled - 8));
}

} // namespace

TColor DecodePixel(unsigned long pixel, const PixelMasks& masks) {
    auto red = channel(pixel, masks.red);
    auto green = channel(pixel, masks.green);
    auto blue = channel(pixel, masks.blue);
    return static_cast<TColor>(red | green << 8 | blue << 16);
}

} // namespace screen
