// SPDX-License-Identifier: MIT
#include "colour/colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct ColourRow {
    std::uint32_t value;
    const char* decimal;
    const char* red;
    const char* green;
    const char* blue;
    const char* bgr;
    const char* html;
};

std::ostream& operator<<(std::ostream& out, const ColourRow& row) {
    return out << std::hex << "0x" << row.value;
}

class ColourForms : public testing::TestWithParam<ColourRow> {};

TEST_P(ColourForms, EveryFormOfTheValue) {
    const ColourRow& row = GetParam();
    auto c = static_cast<TColor>(row.value);
    EXPECT_EQ(ColorDecimalText(c), row.decimal);
    EXPECT_EQ(ChannelText(RedChannel(c)), row.red);
    EXPECT_EQ(ChannelText(GreenChannel(c)), row.green);
    EXPECT_EQ(ChannelText(BlueChannel(c)), row.blue);
    EXPECT_EQ(ColorBgrText(c), row.bgr);
    EXPECT_EQ(ColorHtmlText(c), row.html);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ColourForms,
    testing::Values(
        // The worked values: black, pure red, the window's own colour, the text boxes' grey.
        ColourRow{0, "0", "0", "0", "0", "$000000", "#000000"},
        ColourRow{255, "255", "255", "0", "0", "$0000FF", "#FF0000"},
        ColourRow{49087, "49087", "191", "191", "0", "$00BFBF", "#BFBF00"},
        ColourRow{14671839, "14671839", "223", "223", "223", "$DFDFDF", "#DFDFDF"},
        // A failed read: system colour 255 is unknown, so the resolved forms read 0 while the
        // channels and "#" show the raw bytes.
        ColourRow{0xFFFFFFFF, "0", "255", "255", "255", "$000000", "#FFFFFF"},
        // Above 0xFFFFFF the "$" form grows a digit and "#" keeps the three low bytes.
        ColourRow{0x1000000, "16777216", "0", "0", "0", "$1000000", "#000000"},
        ColourRow{0x7FFFFFFF, "2147483647", "255", "255", "255", "$7FFFFFFF", "#FFFFFF"},
        // Channels without leading zeros, "#" with two digits each.
        ColourRow{0x050A0F, "330255", "15", "10", "5", "$050A0F", "#0F0A05"},
        // Letters are uppercase in both hex forms.
        ColourRow{0xABCDEF, "11259375", "239", "205", "171", "$ABCDEF", "#EFCDAB"},
        // clWindowText resolves through the platform, to black on Windows and elsewhere; the
        // channels stay unresolved.
        ColourRow{0xFF000008, "0", "8", "0", "0", "$000000", "#080000"},
        // clWindow, white.
        ColourRow{0xFF000005, "16777215", "5", "0", "0", "$FFFFFF", "#050000"}));

TEST(ResolveColor, KeepsPlainColoursAndAsksForTheLowByteOfSystemColours) {
    EXPECT_EQ(ResolveColor(0), 0);
    EXPECT_EQ(ResolveColor(0x1000000), 0x1000000);
    // COLOR_WINDOW is white, COLOR_WINDOWTEXT black, on Windows and in the defaults alike.
    EXPECT_EQ(ResolveColor(static_cast<TColor>(0xFF000005)), 0xFFFFFF);
    EXPECT_EQ(ResolveColor(static_cast<TColor>(0xFF000008)), 0);
    // Only bits 0-7 name the system colour.
    EXPECT_EQ(ResolveColor(static_cast<TColor>(0x80001205)), 0xFFFFFF);
    EXPECT_EQ(ResolveColor(static_cast<TColor>(0x80000D05)), 0xFFFFFF);
    // A failed read asks for index 255, which no platform knows, and so shows as 0.
    EXPECT_EQ(ResolveColor(-1), 0);
    EXPECT_EQ(ColorDecimalText(-1), "0");
}

TEST(DefaultSystemColor, AnswersWindowsDefaultsAndZeroForUnknownIndexes) {
    struct Row {
        int index;
        std::uint32_t rgb;
    };
    const Row rows[] = {
        {0, 0xC8C8C8},  // COLOR_SCROLLBAR
        {5, 0xFFFFFF},  // COLOR_WINDOW
        {8, 0x000000},  // COLOR_WINDOWTEXT
        {13, 0xD77800}, // COLOR_HIGHLIGHT, red 0, green 120, blue 215
        {15, 0xF0F0F0}, // COLOR_BTNFACE
        {24, 0xE1FFFF}, // COLOR_INFOBK
        {30, 0xF0F0F0}, // COLOR_MENUBAR, the last known index
        {31, 0},        {255, 0}, {-1, 0}, {100000, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DefaultSystemColor(row.index), row.rgb) << row.index;
    }
}

TEST(RgbColor, PutsRedInTheLowByte) {
    EXPECT_EQ(RgbColor(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(RgbColor(255, 255, 255), 0xFFFFFF);
    EXPECT_EQ(ColorHtmlText(RgbColor(191, 191, 0)), "#BFBF00");
}

} // namespace
