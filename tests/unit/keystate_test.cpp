// SPDX-License-Identifier: MIT
#include "screen/keystate.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

bool down(int key) {
    return screen::GetKeyState(key) < 0;
}

// Each virtual key on a physical key of its own, as on a keyboard.
void note(int key, bool pressed, bool autoRepeat = false) {
    screen::NoteKeyEvent(static_cast<std::uint32_t>(key), key, pressed, autoRepeat);
}

// The keypad's 4, which types an arrow or a digit as Num Lock and Shift say.
constexpr std::uint32_t keypad4 = 83;

class KeyState : public testing::Test {
protected:
    void SetUp() override { screen::NoteWindowDeactivated(); }
};

TEST_F(KeyState, DownFromPressToRelease) {
    EXPECT_FALSE(down(screen::VkRight));
    note(screen::VkRight, true);
    EXPECT_TRUE(down(screen::VkRight));
    EXPECT_FALSE(down(screen::VkLeft));
    note(screen::VkRight, false);
    EXPECT_FALSE(down(screen::VkRight));
}

TEST_F(KeyState, AutoRepeatKeepsTheKeyDown) {
    note(screen::VkDown, true);
    for (int i = 0; i < 3; ++i) {
        note(screen::VkDown, false, true);
        EXPECT_TRUE(down(screen::VkDown));
        note(screen::VkDown, true, true);
        EXPECT_TRUE(down(screen::VkDown));
    }
    note(screen::VkDown, false);
    EXPECT_FALSE(down(screen::VkDown));
}

TEST_F(KeyState, LeftAndRightControlAreApart) {
    note(screen::VkRControl, true);
    EXPECT_TRUE(down(screen::VkRControl));
    EXPECT_FALSE(down(screen::VkLControl));
    note(screen::VkLControl, true);
    note(screen::VkRControl, false);
    EXPECT_TRUE(down(screen::VkLControl));
    EXPECT_FALSE(down(screen::VkRControl));
}

TEST_F(KeyState, AllUpOnceTheWindowIsDeactivated) {
    for (int key : {screen::VkLeft, screen::VkUp, screen::VkLControl, screen::VkRControl}) {
        note(key, true);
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
        int press;
        int release;
    };
    const Row rows[] = {
        {"keypad 4 pressed as an arrow, released as a digit", screen::VkLeft, 0},
        {"keypad 4 pressed as a digit, released as an arrow", 0, screen::VkLeft},
        {"an arrow pressed and released as itself", screen::VkLeft, screen::VkLeft},
    };
    for (const Row& row : rows) {
        screen::NoteWindowDeactivated();
        screen::NoteKeyEvent(keypad4, row.press, true, false);
        EXPECT_EQ(down(screen::VkLeft), row.press == screen::VkLeft) << row.what;
        screen::NoteKeyEvent(keypad4, row.release, false, false);
        EXPECT_FALSE(down(screen::VkLeft)) << row.what;
    }
}

TEST_F(KeyState, TwoKeysOfOneVirtualKeyAreDownUntilBothAreUp) {
    note(screen::VkLeft, true);
    screen::NoteKeyEvent(keypad4, screen::VkLeft, true, false);
    screen::NoteKeyEvent(keypad4, 0, false, false);
    EXPECT_TRUE(down(screen::VkLeft));
    note(screen::VkLeft, false);
    EXPECT_FALSE(down(screen::VkLeft));
}

TEST_F(KeyState, KeysHeldAsTheWindowBecomesActiveAreDown) {
    note(screen::VkUp, true);
    screen::NoteWindowActivated({{screen::VkLControl, screen::VkLControl},
                                 {screen::VkRight, screen::VkRight},
                                 {keypad4, 0}});
    EXPECT_TRUE(down(screen::VkLControl));
    EXPECT_TRUE(down(screen::VkRight));
    // What was down before is forgotten; a keypad digit is no arrow.
    EXPECT_FALSE(down(screen::VkUp));
    EXPECT_FALSE(down(screen::VkLeft));
    note(screen::VkRight, false);
    EXPECT_FALSE(down(screen::VkRight));
    EXPECT_TRUE(down(screen::VkLControl));
}

TEST_F(KeyState, UntrackedAndOutOfRangeKeysReadUp) {
    // A key the program does not track presses no virtual key.
    screen::NoteKeyEvent(54, 0, true, false);
    // Physical keys are below PhysicalKeys.
    screen::NoteKeyEvent(screen::PhysicalKeys, screen::VkLeft, true, false);
    screen::NoteKeyEvent(100000, screen::VkLeft, true, false);
    for (int key : {0, int{'C'}, 0x11, screen::VkLeft, 255, 256, -1, 100000}) {
        EXPECT_EQ(screen::GetKeyState(key), 0) << key;
    }
}

} // namespace
