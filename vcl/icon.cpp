// SPDX-License-Identifier: MIT
#include "icon.h"

namespace vcl {
namespace {

// Decodes the first picture of an icon file in one pass: directory, bitmap header, palette, colour
// rows, then the one-bit mask. Every read goes through a bounds-checked little-endian reader, so
// an offset taken from the file that points outside it ends in an IconError. The header fields are
// checked before the row sizes and offsets are worked out from them.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint32_t u8(std::size_t at) const {
        need(at, 1);
        return data_[at];
    }
    std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    // Testing at first keeps the subtraction from wrapping. With 10 bytes, at 8 and count 3, only
    // 2 remain and it throws.
    void need(std::size_t at, std::size_t count) const {
        if (at > data_.size() || count > data_.size() - at) {
            throw IconError("the icon data is cut short");
        }
    }

private:
    std::span<const std::uint8_t> data_;
};

} // namespace

IconImage DecodeIcon(std::span<const std::uint8_t> file) {
    Bytes in(file);
    // ICONDIR: reserved 0, type 1, count.
    if (in.u16(0) != 0 || in.u16(2) != 1 || in.u16(4) == 0) {
        throw IconError("not an icon file");
    }
    // The first directory entry follows the 6-byte header and holds its image offset 12 bytes in.
    std::size_t image = in.u32(6 + 12);
    // BITMAPINFOHEADER; its height counts the colour rows and the mask rows.
    if (in.u32(image) != 40) {
        throw IconError("only bitmap icons are supported");
    }
    auto width = static_cast<int>(in.u32(image + 4));
    // A 32-row picture stores 64 here.
    auto height = static_cast<int>(in.u32(image + 8)) / 2;
    auto bits = in.u16(image + 14);
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || in.u32(image + 16) != 0) {
        throw IconError("unsupported icon size or compression");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 32) {
        throw IconError("unsupported icon colour depth");
    }
    std::size_t paletteSize = bits <= 8 ? std::size_t{1} << bits : 0;
    if (bits <= 8 && in.u32(image + 32) != 0) {
        paletteSize = in.u32(image + 32);
    }
    std::size_t palette = image + 40;
    std::size_t colours = palette + 4 * paletteSize;
    auto w = static_cast<std::size_t>(width);
    auto h = static_cast<std::size_t>(height);
    // Rows are padded to four bytes and stored from the bottom up.
    std::size_t colourStride = (w * bits + 31) / 32 * 4;
    std::size_t mask = colours + colourStride * h;
    std::size_t maskStride = (w + 31) / 32 * 4;
    // The mask lies last, so this one check covers the colour rows too, before the pixels are
    // allocated.
    in.need(mask, maskStride * h);

    IconImage result{width, height, std::vector<std::uint32_t>(w * h)};
    for (std::size_t y = 0; y < h; ++y) {
        std::size_t row = colours + (h - 1 - y) * colourStride;
        std::size_t maskRow = mask + (h - 1 - y) * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            bool transparent = (in.u8(maskRow + x / 8) >> (7 - x % 8) & 1) != 0;
            std::uint32_t pixel = 0;
            if (bits == 32) {
                std::uint32_t bgra = in.u32(row + 4 * x);
                // Bytes stored as B, G, R, A already read as 0xAARRGGBB.
                pixel = bgra;
            } else {
                // At 4 bits, x = 3 starts at bit 12: byte 1, shift 0, the low half.
                std::size_t bit = x * bits;
                std::uint32_t index =
                    in.u8(row + bit / 8) >> (8 - bits - bit % 8) & ((1u << bits) - 1);
                if (index >= paletteSize) {
                    throw IconError("a pixel names a colour beyond the palette");
                }
                // A palette entry's fourth byte is not alpha, so it is replaced with full opacity.
                pixel = 0xFF000000u | (in.u32(palette + 4 * index) & 0xFFFFFFu);
            }
            result.pixels[y * w + x] = transparent ? 0 : pixel;
        }
    }
    return result;
}

} // namespace vcl
