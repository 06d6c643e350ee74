// SPDX-License-Identifier: MIT
#include "pixel.h"

#include <bit>

namespace screen {
namespace {

// One channel scaled to 0-255: wider channels keep their top bits, narrower ones are stretched
// so that their maximum is 255.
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
    auto maximum = (1ul << bits) - 1;
    return static_cast<unsigned>((value * 255 + maximum / 2) / maximum);
}

} // namespace

TColor DecodePixel(unsigned long pixel, const PixelMasks& masks) {
    auto red = channel(pixel, masks.red);
    auto green = channel(pixel, masks.green);
    auto blue = channel(pixel, masks.blue);
    return static_cast<TColor>(red | green << 8 | blue << 16);
}

} // namespace screen
