// SPDX-License-Identifier: MIT
// What the Wayland services read out of a screen-cast stream's buffers, on small hand-made
// buffers: one pixel in each pixel format, the edges of a frame, the buffers that bring no new
// pixels, and where the cursor metadata puts the pointer.
#include "screen/frame.h"
#include "screen/screen.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using screen::cast::BufferCursor;
using screen::cast::BufferFrame;
using screen::cast::CursorReport;
using screen::cast::Frame;
using screen::cast::FramePixel;

constexpr TColor orange = 0x0080FF; // red 255, green 128, blue 0

TEST(FramePixel, ReadsEachFormatByItsByteOrder) {
    struct Row {
        const char* what;
        std::uint32_t format;
        std::array<std::uint8_t, 4> bytes;
    };
    // The same orange in each format's order of bytes, with 0x55 where alpha or padding is.
    const Row rows[] = {
        {"BGRx", SPA_VIDEO_FORMAT_BGRx, {0x00, 0x80, 0xFF, 0x55}},
        {"BGRA", SPA_VIDEO_FORMAT_BGRA, {0x00, 0x80, 0xFF, 0x55}},
        {"RGBx", SPA_VIDEO_FORMAT_RGBx, {0xFF, 0x80, 0x00, 0x55}},
        {"RGBA", SPA_VIDEO_FORMAT_RGBA, {0xFF, 0x80, 0x00, 0x55}},
        {"xRGB", SPA_VIDEO_FORMAT_xRGB, {0x55, 0xFF, 0x80, 0x00}},
        {"ARGB", SPA_VIDEO_FORMAT_ARGB, {0x55, 0xFF, 0x80, 0x00}},
        {"xBGR", SPA_VIDEO_FORMAT_xBGR, {0x55, 0x00, 0x80, 0xFF}},
        {"ABGR", SPA_VIDEO_FORMAT_ABGR, {0x55, 0x00, 0x80, 0xFF}},
    };
    for (const Row& row : rows) {
        Frame frame{row.bytes.data(), row.bytes.size(), row.format, 1, 1, 4};
        EXPECT_TRUE(screen::cast::IsReadableFormat(row.format)) << row.what;
        EXPECT_EQ(FramePixel(frame, 0, 0), orange) << row.what;
    }
}

TEST(FramePixel, FormatsOfAnotherSizeAreNotGuessedAt) {
    std::array<std::uint8_t, 4> bytes{0xFF, 0x80, 0x00, 0x00};
    for (std::uint32_t format :
         {std::uint32_t{SPA_VIDEO_FORMAT_RGB}, std::uint32_t{SPA_VIDEO_FORMAT_NV12},
          std::uint32_t{SPA_VIDEO_FORMAT_UNKNOWN}}) {
        Frame frame{bytes.data(), bytes.size(), format, 1, 1, 4};
        EXPECT_FALSE(screen::cast::IsReadableFormat(format)) << format;
        EXPECT_EQ(FramePixel(frame, 0, 0), screen::ClrInvalid) << format;
    }
}

// A 3 × 2 BGRx frame with 4 bytes of padding at the end of each row; every pixel's blue is its
// index, so a wrong stride or order shows as another pixel's value.
struct PaddedFrame : testing::Test {
    static constexpr int width = 3;
    static constexpr int height = 2;
    static constexpr int stride = width * 4 + 4;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(stride * height, 0xEE);
    PaddedFrame() {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = &bytes[static_cast<std::size_t>(y * stride + x * 4)];
                pixel[0] = static_cast<std::uint8_t>(y * width + x + 1);
                pixel[1] = 0;
                pixel[2] = 0;
                pixel[3] = 0;
            }
        }
    }
    Frame frame() const {
        return {bytes.data(), bytes.size(), SPA_VIDEO_FORMAT_BGRx, width, height, stride};
    }
};

TEST_F(PaddedFrame, EveryPixelIsFoundPastTheRowPadding) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(FramePixel(frame(), x, y),
                      RgbColor(0, 0, static_cast<unsigned>(y * width + x + 1)))
                << x << "," << y;
        }
    }
}

TEST_F(PaddedFrame, PointsOutsideTheFrameOrPastTheBufferAreInvalid) {
    struct Row {
        int x;
        int y;
    };
    for (Row row : {Row{-1, 0}, Row{0, -1}, Row{width, 0}, Row{0, height}, Row{width, height}}) {
        EXPECT_EQ(FramePixel(frame(), row.x, row.y), screen::ClrInvalid) << row.x << "," << row.y;
    }
    // A producer's frame shorter than its size says: the last pixel lies beyond it.
    Frame cut = frame();
    cut.size = static_cast<std::size_t>(stride + (width - 1) * 4 + 3);
    EXPECT_EQ(FramePixel(cut, width - 1, 1), screen::ClrInvalid);
    EXPECT_EQ(FramePixel(cut, width - 2, 1), RgbColor(0, 0, 5));
    // A stride narrower than a row cannot be a frame of this width.
    Frame narrow = frame();
    narrow.stride = width * 4 - 1;
    EXPECT_EQ(FramePixel(narrow, 0, 0), screen::ClrInvalid);
}

// One buffer as PipeWire hands it over: one data plane, and the metadata asked for.
struct Buffer {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(64, 0);
    spa_chunk chunk{};
    spa_data data{};
    spa_meta_header header{};
    spa_meta_cursor cursor{};
    std::vector<spa_meta> metas;
    spa_buffer buffer{};

    explicit Buffer(std::uint32_t chunkSize, bool withCursor = true) {
        chunk.size = chunkSize;
        chunk.stride = 16;
        data.type = SPA_DATA_MemFd;
        data.maxsize = static_cast<std::uint32_t>(memory.size());
        data.data = memory.data();
        data.chunk = &chunk;
        metas.push_back({SPA_META_Header, sizeof header, &header});
        if (withCursor) {
            metas.push_back({SPA_META_Cursor, sizeof cursor, &cursor});
        }
        buffer.n_metas = static_cast<std::uint32_t>(metas.size());
        buffer.metas = metas.data();
        buffer.n_datas = 1;
        buffer.datas = &data;
    }
};

TEST(BufferFrame, AFullBufferIsAFrameAtItsChunk) {
    Buffer b(32);
    b.chunk.offset = 16;
    b.memory[16] = 0x00;
    b.memory[17] = 0x80;
    b.memory[18] = 0xFF;
    std::optional<Frame> frame = BufferFrame(b.buffer, b.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->stride, 16);
    EXPECT_EQ(frame->size, 32u);
    EXPECT_EQ(FramePixel(*frame, 0, 0), orange);
}

TEST(BufferFrame, BuffersWithoutNewPixelsAreNotFrames) {
    Buffer cursorOnly(0);
    EXPECT_FALSE(BufferFrame(cursorOnly.buffer, cursorOnly.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2))
        << "a cursor-only update keeps the pixels of the frame before";

    Buffer corruptChunk(32);
    corruptChunk.chunk.flags = SPA_CHUNK_FLAG_CORRUPTED;
    EXPECT_FALSE(
        BufferFrame(corruptChunk.buffer, corruptChunk.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2));

    Buffer corruptHeader(32);
    corruptHeader.header.flags = SPA_META_HEADER_FLAG_CORRUPTED;
    EXPECT_FALSE(
        BufferFrame(corruptHeader.buffer, corruptHeader.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2));

    Buffer unmapped(32);
    EXPECT_FALSE(BufferFrame(unmapped.buffer, nullptr, SPA_VIDEO_FORMAT_BGRx, 4, 2));
}

// A DMA-BUF, which the stream leaves unmapped: its frame is read where the caller mapped it,
// and keeps the file that each read syncs with; shared memory has none.
TEST(BufferFrame, ADmaBufIsReadWhereItIsMappedAndKeepsItsFile) {
    Buffer b(32);
    b.data.type = SPA_DATA_DmaBuf;
    b.data.fd = 17;
    b.data.data = nullptr;
    b.memory[0] = 0x00;
    b.memory[1] = 0x80;
    b.memory[2] = 0xFF;
    std::optional<Frame> frame =
        BufferFrame(b.buffer, b.memory.data(), SPA_VIDEO_FORMAT_BGRx, 4, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->dmabuf, 17);
    EXPECT_EQ(FramePixel(*frame, 0, 0), orange);

    Buffer shared(32);
    frame = BufferFrame(shared.buffer, shared.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->dmabuf, -1);
}

TEST(BufferFrame, AChunkIsKeptInsideTheMapping) {
    Buffer past(32);
    past.chunk.offset = 64;
    EXPECT_FALSE(BufferFrame(past.buffer, past.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2));

    // A size beyond the mapping is cut to it: the last row can't be read, the first can.
    Buffer tooLong(1000);
    tooLong.chunk.offset = 48;
    std::optional<Frame> frame =
        BufferFrame(tooLong.buffer, tooLong.data.data, SPA_VIDEO_FORMAT_BGRx, 4, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size, 16u);
    EXPECT_NE(FramePixel(*frame, 3, 0), screen::ClrInvalid);
    EXPECT_EQ(FramePixel(*frame, 0, 1), screen::ClrInvalid);
}

TEST(BufferCursor, SaysWhetherAndWhereThePointerIsOnTheMonitor) {
    Buffer on(0);
    on.cursor.id = 7;
    on.cursor.position = {412, 37};
    CursorReport report = BufferCursor(on.buffer);
    EXPECT_EQ(report.kind, CursorReport::Kind::On);
    EXPECT_EQ(report.x, 412);
    EXPECT_EQ(report.y, 37);

    Buffer off(32);
    off.cursor.id = 0;
    off.cursor.position = {412, 37};
    EXPECT_EQ(BufferCursor(off.buffer).kind, CursorReport::Kind::Off);

    Buffer none(32, false);
    EXPECT_EQ(BufferCursor(none.buffer).kind, CursorReport::Kind::None);

    // Metadata smaller than the cursor's structure is not read.
    Buffer small(32);
    small.metas[1].size = sizeof(spa_meta_cursor) - 1;
    EXPECT_EQ(BufferCursor(small.buffer).kind, CursorReport::Kind::None);
}

} // namespace
