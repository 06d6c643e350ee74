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

void note(std::uint32_t keysym, bool pressed, bool autoRepeat = false) {
    screen::NoteKeyEvent(keysym::keyOf(keysym), keysym, pressed, autoRepeat);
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
    note(keysym::Right, true);
    EXPECT_TRUE(down(screen::VkRight));
    EXPECT_FALSE(down(screen::VkLeft));
    note(keysym::Right, false);
    EXPECT_FALSE(down(screen::VkRight));
}

TEST_F(KeyState, AutoRepeatKeepsTheKeyDown) {
    note(keysym::Down, true);
    for (int i = 0; i < 3; ++i) {
        note(keysym::Down, false, true);
        EXPECT_TRUE(down(screen::VkDown));
        note(keysym::Down, true, true);
        EXPECT_TRUE(down(screen::VkDown));
    }
    note(keysym::Down, false);
    EXPECT_FALSE(down(screen::VkDown));
}

TEST_F(KeyState, LeftAndRightControlAreApart) {
    note(keysym::Control_R, true);
    EXPECT_TRUE(down(screen::VkRControl));
    EXPECT_FALSE(down(screen::VkLControl));
    note(keysym::Control_L, true);
    note(keysym::Control_R, false);
    EXPECT_TRUE(down(screen::VkLControl));
    EXPECT_FALSE(down(screen::VkRControl));
}

TEST_F(KeyState, AllUpOnceTheWindowIsDeactivated) {
    for (auto keysym : {keysym::Left, keysym::Up, keysym::Control_L, keysym::Control_R}) {
        note(keysym, true);
    }
    screen::NoteWindowDeactivated();
    for (int key : {screen::VkLeft, screen::VkUp, screen::VkLControl, screen::VkRControl}) {
        EXPECT_FALSE(down(key)) << key;
    }
}

// Num Lock or Shift pressed while a keypad key is held changes what the key types: its release
// still ends what its press began.
TEST_F(KeyState, AKeysReleaseEndsWhatItsPressBegan) {
    struct Row {
        const char* what;
        std::uint32_t press;
        std::uint32_t release;
    };
    const Row rows[] = {
        {"keypad 4 pressed as an arrow, released as a digit", keysym::KP_Left, keysym::KP_4},
        {"keypad 4 pressed as a digit, released as an arrow", keysym::KP_4, keysym::KP_Left},
        {"an arrow pressed and released as itself", keysym::KP_Left, keysym::KP_Left},
    };
    for (const Row& row : rows) {
        screen::NoteWindowDeactivated();
        note(row.press, true);
        EXPECT_EQ(down(screen::VkLeft), row.press == keysym::KP_Left) << row.what;
        note(row.release, false);
        EXPECT_FALSE(down(screen::VkLeft)) << row.what;
    }
}

TEST_F(KeyState, TwoKeysOfOneVirtualKeyAreDownUntilBothAreUp) {
    note(keysym::Left, true);
    note(keysym::KP_Left, true);
    note(keysym::KP_4, false);
    EXPECT_TRUE(down(screen::VkLeft));
    note(keysym::Left, false);
    EXPECT_FALSE(down(screen::VkLeft));
}

TEST_F(KeyState, KeysHeldAsTheWindowBecomesActiveAreDown) {
    note(keysym::Up, true);
    screen::NoteWindowActivated({{keysym::keyOf(keysym::Control_L), keysym::Control_L},
                                 {keysym::keyOf(keysym::Right), keysym::Right},
                                 {keysym::keyOf(keysym::KP_4), keysym::KP_4}});
    EXPECT_TRUE(down(screen::VkLControl));
    EXPECT_TRUE(down(screen::VkRight));
    // What was down before is forgotten; a keypad digit is no arrow.
    EXPECT_FALSE(down(screen::VkUp));
    EXPECT_FALSE(down(screen::VkLeft));
    note(keysym::Right, false);
    EXPECT_FALSE(down(screen::VkRight));
    EXPECT_TRUE(down(screen::VkLControl));
}

TEST_F(KeyState, UntrackedAndOutOfRangeKeysReadUp) {
    note(keysym::c, true);
    // Key codes are below 256.
    screen::NoteKeyEvent(256, keysym::Left, true, false);
    screen::NoteKeyEvent(100000, keysym::Left, true, false);
    for (int key : {0, int{'C'}, 0x11, screen::VkLeft, 255, 256, -1, 100000}) {
        EXPECT_EQ(screen::GetKeyState(key), 0) << key;
    }
}

} // namespace
