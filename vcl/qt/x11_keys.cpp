// SPDX-License-Identifier: MIT
#include "x11_keys.h"

#include "screen/screen.h"

namespace vcl {
namespace {

// Maps X keysyms to virtual keys by a linear search of a fixed table, where two keysyms may share
// one key: 0xff51 and 0xff96 both give VkLeft.
struct KeysymKey {
    std::uint32_t keysym;
    int virtualKey;
};

// X keysym values (X11/keysymdef.h).
constexpr KeysymKey keysymKeys[] = {
    {0xff51, screen::VkLeft},     {0xff52, screen::VkUp},   {0xff53, screen::VkRight},
    {0xff54, screen::VkDown},     {0xff96, screen::VkLeft}, {0xff97, screen::VkUp},
    {0xff98, screen::VkRight},    {0xff99, screen::VkDown}, {0xffe3, screen::VkLControl},
    {0xffe4, screen::VkRControl},
};

} // namespace

int VirtualKeyFromKeysym(std::uint32_t keysym) {
    for (const auto& entry : keysymKeys) {
        if (entry.keysym == keysym) {
            return entry.virtualKey;
        }
    }
    // HeldKeys doesn't filter this out: a held key whose keysym has no entry is still listed, with
    // 0 as its virtual key.
    return 0;
}

} // namespace vcl
