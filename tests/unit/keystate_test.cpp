// SPDX-License-Identifier: MIT
#include "screen/keystate.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// X keysyms of the keys the program reads.
constexpr std::uint32_t XK_Left = 0xff51;
constexpr std::uint32_t XK_Up = 0xff52;
constexpr std::uint32_t XK_Right = 0xff53;
constexpr std::uint32_t XK_Down = 0xff54;
constexpr std::uint32_t XK_KP_Left = 0xff96;
constexpr std::uint32_t XK_Control_L = 0xffe3;
constexpr std::uint32_t XK_Control_R = 0xffe4;
constexpr std::uint32_t XK_c = 0x0063;
constexpr std::uint32_t XK_Shift_L = 0xffe1;

bool down(int key) {
    return screen::GetKeyState(key) < 0;
}

class KeyState : public testing::Test {
protected:
    void SetUp() override { screen::NoteWindowDeactivated(); }
};

TEST_F(KeyState, KeysymsMapToTheirVirtualKeys) {
    struct Row {
        std::uint32_t keysym;
        int key;
    };
    const Row rows[] = {
        {XK_Left, screen::VkLeft},
        {XK_Right, screen::VkRight},
        {XK_Up, screen::VkUp},
        {XK_Down, screen::VkDown},
        {XK_KP_Left, screen::VkLeft},
        {XK_Control_L, screen::VkLControl},
        {XK_Control_R, screen::VkRControl},
        {XK_c, 0},
        {XK_Shift_L, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(screen::VirtualKeyFromKeysym(row.keysym), row.key) << std::hex << row.keysym;
    }
}

TEST_F(KeyState, DownFromPressToRelease) {
    EXPECT_FALSE(down(screen::VkRight));
    screen::NoteKeyEvent(XK_Right, true, false);
    EXPECT_TRUE(down(screen::VkRight));
    EXPECT_FALSE(down(screen::VkLeft));
    screen::NoteKeyEvent(XK_Right, false, false);
    EXPECT_FALSE(down(screen::VkRight));
}

TEST_F(KeyState, AutoRepeatKeepsTheKeyDown) {
    screen::NoteKeyEvent(XK_Down, true, false);
    for (int i = 0; i < 3; ++i) {
        screen::NoteKeyEvent(XK_Down, false, true);
        EXPECT_TRUE(down(screen::VkDown));
        screen::NoteKeyEvent(XK_Down, true, true);
        EXPECT_TRUE(down(screen::VkDown));
    }
    screen::NoteKeyEvent(XK_Down, false, false);
    EXPECT_FALSE(down(screen::VkDown));
}

TEST_F(KeyState, LeftAndRightControlAreApart) {
    screen::NoteKeyEvent(XK_Control_R, true, false);
    EXPECT_TRUE(down(screen::VkRControl));
    EXPECT_FALSE(down(screen::VkLControl));
    screen::NoteKeyEvent(XK_Control_L, true, false);
    screen::NoteKeyEvent(XK_Control_R, false, false);
    EXPECT_TRUE(down(screen::VkLControl));
    EXPECT_FALSE(down(screen::VkRControl));
}

TEST_F(KeyState, AllUpOnceTheWindowIsDeactivated) {
    for (auto keysym : {XK_Left, XK_Up, XK_Control_L, XK_Control_R}) {
        screen::NoteKeyEvent(keysym, true, false);
    }
    screen::NoteWindowDeactivated();
    for (int key : {screen::VkLeft, screen::VkUp, screen::VkLControl, screen::VkRControl}) {
        EXPECT_FALSE(down(key)) << key;
    }
}

TEST_F(KeyState, UntrackedAndOutOfRangeKeysReadUp) {
    screen::NoteKeyEvent(XK_c, true, false);
    for (int key : {0, int{'C'}, 0x11, 255, 256, -1, 100000}) {
        EXPECT_EQ(screen::GetKeyState(key), 0) << key;
    }
}

} // namespace
