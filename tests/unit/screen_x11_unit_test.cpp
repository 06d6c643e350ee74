// SPDX-License-Identifier: MIT
// The X11 backend without an X server: pixel decoding for every usual depth, and what the
// services do when no display can be opened.
#include "colour/colour.h"
#include "screen/pixel.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct PixelRow {
    const char* what;
    unsigned long pixel;
    screen::PixelMasks masks;
    TColor expected;
};

constexpr screen::PixelMasks depth24{0xFF0000, 0x00FF00, 0x0000FF};
constexpr screen::PixelMasks depth16{0xF800, 0x07E0, 0x001F};
constexpr screen::PixelMasks depth15{0x7C00, 0x03E0, 0x001F};
constexpr screen::PixelMasks depth30{0x3FF00000, 0x000FFC00, 0x000003FF};
constexpr screen::PixelMasks blueHigh{0x0000FF, 0x00FF00, 0xFF0000};

TEST(DecodePixel, GivesEightBitChannelsForEveryDepth) {
    const PixelRow rows[] = {
        {"24-bit", 0x123456, depth24, 0x563412},
        {"32-bit ignores alpha", 0xFF123456, depth24, 0x563412},
        {"16-bit white", 0xFFFF, depth16, 0xFFFFFF},
        {"16-bit pure red", 0xF800, depth16, 0x0000FF},
        // Red 16/31, green 32/63, blue 8/31, each with its bits repeated to fill eight.
        {"16-bit mid values", (16ul << 11) | (32ul << 5) | 8ul, depth16, 0x428284},
        // #84C3E7 is what the server says of this pixel; scaling and rounding would give #84C2E6.
        {"16-bit where rounding is off by one", 0x861C, depth16, 0xE7C384},
        {"15-bit white", 0x7FFF, depth15, 0xFFFFFF},
        {"30-bit keeps the top eight bits", (0x200ul << 20) | (0x100ul << 10) | 0x3FFul, depth30,
         0xFF4080},
        {"blue in the high byte", 0x123456, blueHigh, 0x123456},
        {"black", 0, depth24, 0},
    };
    for (const PixelRow& row : rows) {
        EXPECT_EQ(screen::DecodePixel(row.pixel, row.masks), row.expected) << row.what;
    }
}

TEST(NoDisplay, EveryReadFailsQuietly) {
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    TPoint point{7, -9};
    EXPECT_FALSE(screen::GetCursorPos(&point));
    EXPECT_EQ(point.X, 7);
    EXPECT_EQ(point.Y, -9);
    EXPECT_FALSE(screen::SetCursorPos(10, 10));
    EXPECT_EQ(screen::GetScreenPixel(0, 0), screen::ClrInvalid);
    EXPECT_EQ(screen::GetScreenPixel(-5, 100000), screen::ClrInvalid);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
