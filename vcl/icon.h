// SPDX-License-Identifier: MIT
// Reads the first picture of an .ico file (the form definition's Icon.Data) into 32-bit pixels,
// for backends to make a window icon of. Pictures of 1, 4, 8 and 32 bits per pixel; no PNG
// entries.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace vcl {

struct IconImage {
    int width = 0;
    int height = 0;
    // Row by row from the top, 0xAARRGGBB; transparent pixels are 0.
    std::vector<std::uint32_t> pixels;
};

class IconError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

IconImage DecodeIcon(std::span<const std::uint8_t> file);

} // namespace vcl
