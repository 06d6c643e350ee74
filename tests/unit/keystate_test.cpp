// SPDX-License-Identifier: MIT
#include "screen/keystate.h"
#include "screen/screen.h"

#include "keysyms.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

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
        {keysym::Left, screen::VkLeft},
        {keysym::Right, screen::VkRight},
        {keysym::Up, screen::VkUp},
        {keysym::Down, screen::VkDown},
        {keysym::KP_Left, screen::VkLeft},
        {keysym::Control_L, screen::VkLControl},
        {keysym::Control_R, screen::VkRControl},
        {keysym::c, 0},
        {keysym::Shift_L, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(screen::VirtualKeyFromKeysym(row.keysym), row.key) << std::hex << row.keysym;
    }
}

TEST_F(KeyState, DownFromPressToRelease) {
    EXPECT_FALSE(down(screen::VkRight));
    screen::NoteKeyEvent(keysym::Right, true, false);
    EXPECT_TRUE(down(screen::VkRight));
    EXPECT_FALSE(down(screen::VkLeft));
    screen::NoteKeyEvent(keysym::Right, false, false);
    EXPECT_FALSE(down(screen::VkRight));
}

TEST_F(KeyState, AutoRepeatKeepsTheKeyDown) {
    screen::NoteKeyEvent(keysym::Down, true, false);
    for (int i = 0; i < 3; ++i) {
        screen::NoteKeyEvent(keysym::Down, false, true);
        EXPECT_TRUE(down(screen::VkDown));
        screen::NoteKeyEvent(keysym::Down, true, true);
        EXPECT_TRUE(down(screen::VkDown));
    }
    screen::NoteKeyEvent(keysym::Down, false, false);
    EXPECT_FALSE(down(screen::VkDown));
}

TEST_F(KeyState, LeftAndRightControlAreApart) {
    screen::NoteKeyEvent(keysym::Control_R, true, false);
    EXPECT_TRUE(down(screen::VkRControl));
    EXPECT_FALSE(down(screen::VkLControl));
    screen::NoteKeyEvent(keysym::Control_L, true, false);
    screen::NoteKeyEvent(keysym::Control_R, false, false);
    EXPECT_TRUE(down(screen::VkLControl));
    EXPECT_FALSE(down(screen::VkRControl));
}

TEST_F(KeyState, AllUpOnceTheWindowIsDeactivated) {
    for (auto keysym : {keysym::Left, keysym::Up, keysym::Control_L, keysym::Control_R}) {
        screen::NoteKeyEvent(keysym, true, false);
    }
    screen::NoteWindowDeactivated();
    for (int key : {screen::VkLeft, screen::VkUp, screen::VkLControl, screen::VkRControl}) {
        EXPECT_FALSE(down(key)) << key;
    }
}

TEST_F(KeyState, UntrackedAndOutOfRangeKeysReadUp) {
    screen::NoteKeyEvent(keysym::c, true, false);
    for (int key : {0, int{'C'}, 0x11, 255, 256, -1, 100000}) {
        EXPECT_EQ(screen::GetKeyState(key), 0) << key;
    }
}

} // namespace
