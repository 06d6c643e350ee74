// SPDX-License-Identifier: MIT
// What a backend's keys make of the key-state table, on each platform with the same cases: the
// adapter (keyboard_x11.cpp, keyboard_win32.cpp) gives each press and release as that platform
// does, and the keys that the window's ticks read must be those a person holds.
#include "keyboard.h"

#include "screen/keystate.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using keyboard::Key;

struct Step {
    std::function<void()> act;
    // The watched virtual keys that read down after it; the others read up.
    std::vector<int> down;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

// Num Lock and Shift, kept here as the platform keeps them: the keypad types digits with Num
// Lock on, arrows with it off, and Shift turns that over.
bool numLockOn = false;
bool shiftDown = false;
bool keypadArrows() {
    return numLockOn == shiftDown;
}

std::function<void()> event(Key key, keyboard::Event what) {
    return [key, what] {
        keyboard::Feed(key, what, keypadArrows());
        if (key == Key::Shift) {
            shiftDown = what != keyboard::Event::Release;
        }
    };
}
std::function<void()> press(Key key) {
    return event(key, keyboard::Event::Press);
}
std::function<void()> repeat(Key key) {
    return event(key, keyboard::Event::Repeat);
}
std::function<void()> release(Key key) {
    return event(key, keyboard::Event::Release);
}
std::function<void()> numLock(bool on) {
    return [on] {
        numLockOn = on;
    };
}
std::function<void()> activate(std::vector<Key> held) {
    return [held] {
        screen::NoteWindowActivated(keyboard::Held(held, keypadArrows()));
    };
}
std::function<void()> deactivate() {
    return [] {
        screen::NoteWindowDeactivated();
    };
}

constexpr int left = screen::VkLeft;
constexpr int right = screen::VkRight;
constexpr int leftControl = screen::VkLControl;
constexpr int rightControl = screen::VkRControl;

const Case cases[] = {
    {"an arrow is down from its press to its release",
     {{press(Key::Right), {right}}, {release(Key::Right), {}}}},
    {"an arrow held and repeated stays down",
     {{press(Key::Left), {left}},
      {repeat(Key::Left), {left}},
      {repeat(Key::Left), {left}},
      {release(Key::Left), {}}}},
    {"left and right Ctrl are apart",
     {{press(Key::RightControl), {rightControl}},
      {press(Key::LeftControl), {leftControl, rightControl}},
      {release(Key::RightControl), {leftControl}},
      {release(Key::LeftControl), {}}}},
    {"Ctrl held as another window becomes active counts no more there, nor after",
     {{press(Key::LeftControl), {leftControl}}, {deactivate(), {}}, {activate({}), {}}}},
    {"Ctrl held away and back counts again until its release",
     {{press(Key::LeftControl), {leftControl}},
      {deactivate(), {}},
      {activate({Key::LeftControl}), {leftControl}},
      {release(Key::LeftControl), {}}}},
    {"a key held as the window becomes active counts at once",
     {{activate({Key::Right}), {right}}, {repeat(Key::Right), {right}}, {release(Key::Right), {}}}},
    {"a keypad arrow stops at its release after Num Lock went on",
     {{numLock(false), {}},
      {press(Key::Keypad4), {left}},
      {numLock(true), {left}},
      {release(Key::Keypad4), {}}}},
    {"keypad 4 pressed as a digit and released as an arrow moves nothing",
     {{numLock(true), {}},
      {press(Key::Keypad4), {}},
      {numLock(false), {}},
      {release(Key::Keypad4), {}}}},
    {"Shift let go while keypad 4 types an arrow with Num Lock on",
     {{numLock(true), {}},
      {press(Key::Shift), {}},
      {press(Key::Keypad4), {left}},
      {release(Key::Shift), {left}},
      {release(Key::Keypad4), {}}}},
    {"a keypad arrow held as the window becomes active stops at its release",
     {{numLock(false), {}}, {activate({Key::Keypad4}), {left}}, {release(Key::Keypad4), {}}}},
    {"the same after Num Lock went on",
     {{numLock(false), {}},
      {activate({Key::Keypad4}), {left}},
      {numLock(true), {left}},
      {release(Key::Keypad4), {}}}},
    {"the arrow and the keypad arrow are down until both are up",
     {{numLock(false), {}},
      {press(Key::Left), {left}},
      {press(Key::Keypad4), {left}},
      {release(Key::Keypad4), {left}},
      {release(Key::Left), {}}}},
};

// The watched keys for which down(key) holds, by their codes.
std::string keysWhere(const std::function<bool(int)>& down) {
    std::string keys;
    for (int key : {screen::VkLeft, screen::VkUp, screen::VkRight, screen::VkDown,
                    screen::VkLControl, screen::VkRControl}) {
        if (down(key)) {
            keys += std::to_string(key) + " ";
        }
    }
    return keys;
}

TEST(BackendKeys, TheKeysReadDownAreThoseHeld) {
    for (const Case& row : cases) {
        numLockOn = false;
        shiftDown = false;
        screen::NoteWindowDeactivated();
        int index = 0;
        for (const Step& step : row.steps) {
            step.act();
            EXPECT_EQ(
                keysWhere([](int key) { return screen::GetKeyState(key) < 0; }),
                keysWhere([&step](int key) { return std::ranges::count(step.down, key) > 0; }))
                << row.what << ", step " << index;
            ++index;
        }
    }
}

} // namespace
