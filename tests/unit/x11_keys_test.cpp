// SPDX-License-Identifier: MIT
// The X keysyms that the Qt backend turns into virtual keys before the key-state table sees them.
#include "vcl/qt/x11_keys.h"

#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VirtualKeyFromKeysym, TheWatchedKeysAndNothingElse) {
    struct Row {
        const char* name;
        std::uint32_t keysym;
        int key;
    };
    // Values from X11/keysymdef.h.
    const Row rows[] = {
        {"Left", 0xff51, screen::VkLeft},
        {"Up", 0xff52, screen::VkUp},
        {"Right", 0xff53, screen::VkRight},
        {"Down", 0xff54, screen::VkDown},
        {"KP_Left", 0xff96, screen::VkLeft},
        {"KP_Up", 0xff97, screen::VkUp},
        {"KP_Right", 0xff98, screen::VkRight},
        {"KP_Down", 0xff99, screen::VkDown},
        {"Control_L", 0xffe3, screen::VkLControl},
        {"Control_R", 0xffe4, screen::VkRControl},
        // Keypad 4 with Num Lock on is a digit, no arrow.
        {"KP_4", 0xffb4, 0},
        {"Shift_L", 0xffe1, 0},
        {"Num_Lock", 0xff7f, 0},
        {"c", 0x0063, 0},
        {"NoSymbol", 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(vcl::VirtualKeyFromKeysym(row.keysym), row.key) << row.name;
    }
}

} // namespace
