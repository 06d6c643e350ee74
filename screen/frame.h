// SPDX-License-Identifier: MIT
// What the screen services read out of a screen-cast stream's buffers: one pixel of a frame in
// the stream's negotiated format, and where the buffer's cursor metadata puts the pointer. Pure,
// so that hand-made buffers can check it.
#pragma once

#include "colour/colour.h"

#include <cstddef>
#include <cstdint>
#include <optional>

struct spa_buffer;

namespace screen::cast {

// The pixels of one frame as the stream delivered them; format is a spa_video_format.
struct Frame {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0; // bytes readable from data
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    // A DMA-BUF's file, to bracket each read with the kernel's sync; -1 for shared memory.
    int dmabuf = -1;
};

// True for the 32-bit formats that the services ask for and can decode.
bool IsReadableFormat(std::uint32_t format);

// The colour at (x, y) of the frame, ClrInvalid outside it or where the buffer ends early.
TColor FramePixel(const Frame& frame, int x, int y);

// The frame that a buffer carries, its pixels mapped at pixels (its first plane's whole
// memory), or nothing for a buffer with no new pixels: a cursor-only update (an empty chunk),
// one the producer marked corrupted, or one not mapped (pixels nullptr).
std::optional<Frame> BufferFrame(const spa_buffer& buffer, const void* pixels, std::uint32_t format,
                                 int width, int height);

// What a buffer's cursor metadata says of the pointer on that stream's monitor.
struct CursorReport {
    enum class Kind { None, Off, On };
    Kind kind = Kind::None; // None: the buffer brings no cursor metadata
    int x = 0;              // On: the pointer's place in the frame's pixels
    int y = 0;
};
CursorReport BufferCursor(const spa_buffer& buffer);

} // namespace screen::cast
