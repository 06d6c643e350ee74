// SPDX-License-Identifier: MIT
#include "frame.h"

#include "screen.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

namespace screen::cast {
namespace {

// Where red, green and blue sit in the four bytes of a pixel; the names of the formats give the
// bytes' order in memory.
struct ByteOrder {
    int red;
    int green;
    int blue;
};

std::optional<ByteOrder> orderOf(std::uint32_t format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        // BGRx lies in memory as blue, green, red, filler, so red is byte 2 and blue byte 0. The
        // fourth byte, filler or alpha, has no place here.
        return ByteOrder{2, 1, 0};
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        return ByteOrder{0, 1, 2};
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB:
        return ByteOrder{1, 2, 3};
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR:
        return ByteOrder{3, 2, 1};
    default:
        return std::nullopt;
    }
}

} // namespace

// Asks the same table that FramePixel decodes with, so the two can't disagree about a format.
bool IsReadableFormat(std::uint32_t format) {
    return orderOf(format).has_value();
}

TColor FramePixel(const Frame& frame, int x, int y) {
    std::optional<ByteOrder> order = orderOf(frame.format);
    // A row must hold all its pixels: a width of 1920 needs a stride of at least 7680. This also
    // keeps a negative stride from reaching the cast to size_t below.
    if (!order || frame.data == nullptr || x < 0 || y < 0 || x >= frame.width ||
        y >= frame.height || frame.stride < frame.width * 4) {
        return ClrInvalid;
    }
    std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.stride) +
                     static_cast<std::size_t>(x) * 4;
    // The buffer may end before the last row does: in a 2 × 2 frame of stride 8, pixel (1, 1)
    // starts at byte 12 and needs a size of 16.
    if (at + 4 > frame.size) {
        return ClrInvalid;
    }
    const std::uint8_t* pixel = frame.data + at;
    return RgbColor(pixel[order->red], pixel[order->green], pixel[order->blue]);
}

// The frame borrows pixels without copying, so it is good only while the mapping lasts. Width and
// height are taken as given; FramePixel checks each read against size.
std::optional<Frame> BufferFrame(const spa_buffer& buffer, const void* pixels, std::uint32_t format,
                                 int width, int height) {
    if (buffer.n_datas < 1 || buffer.datas == nullptr) {
        return std::nullopt;
    }
    const spa_data& data = buffer.datas[0];
    const spa_chunk* chunk = data.chunk;
    if (pixels == nullptr || chunk == nullptr || chunk->size == 0 ||
        (static_cast<std::uint32_t>(chunk->flags) & SPA_CHUNK_FLAG_CORRUPTED) != 0) {
        return std::nullopt;
    }
    auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    // The header is optional: a buffer without one is judged by its chunk alone.
    if (header != nullptr && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) != 0) {
        return std::nullopt;
    }
    // The chunk's offset and size are the producer's word; keep them inside the mapping.
    if (chunk->offset >= data.maxsize || chunk->stride <= 0) {
        return std::nullopt;
    }
    // Can't wrap, as offset is below maxsize by now. With maxsize 4096, offset 1024 and a chunk
    // size of 4000, 3072 bytes are available and the frame's size is cut to that.
    std::size_t available = data.maxsize - chunk->offset;
    Frame frame;
    frame.data = static_cast<const std::uint8_t*>(pixels) + chunk->offset;
    frame.size = chunk->size < available ? chunk->size : available;
    frame.format = format;
    frame.width = width;
    frame.height = height;
    frame.stride = chunk->stride;
    if (data.type == SPA_DATA_DmaBuf) {
        frame.dmabuf = static_cast<int>(data.fd);
    }
    return frame;
}

CursorReport BufferCursor(const spa_buffer& buffer) {
    auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (cursor == nullptr) {
        return {};
    }
    // Id 0: the pointer is not on this stream's monitor.
    if (cursor->id == 0) {
        return {CursorReport::Kind::Off, 0, 0};
    }
    // The position is passed on unchecked, even outside the frame; PointerReports::Add takes the
    // frame's size along with the report.
    return {CursorReport::Kind::On, cursor->position.x, cursor->position.y};
}

} // namespace screen::cast
