// SPDX-License-Identifier: MIT
// The program's headers before windows.h, whose macros would clash with their names.
#include "win32_keys.h"

#include "screen/screen.h"

#include <windows.h>

#include <span>

namespace vcl::win32 {
namespace {

// The watched keys, with the scan code (and extended-key flag, as bit 8) of each one's own key.
struct WatchedKey {
    int virtualKey;
    std::uint32_t physicalKey;
};
constexpr WatchedKey arrows[] = {{screen::VkLeft, 0x14B},
                                 {screen::VkUp, 0x148},
                                 {screen::VkRight, 0x14D},
                                 {screen::VkDown, 0x150}};
constexpr WatchedKey controls[] = {{screen::VkLControl, 0x01D}, {screen::VkRControl, 0x11D}};

HHOOK hook = nullptr;

LRESULT CALLBACK keyHook(int code, WPARAM wParam, LPARAM lParam) {
    // HC_NOREMOVE is a message only looked at, which comes again when it is taken.
    if (code == HC_ACTION) {
        KeyMessage key =
            KeyFromMessage(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
        screen::NoteKeyEvent(key.physicalKey, key.virtualKey, key.pressed, key.autoRepeat);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

KeyMessage KeyFromMessage(std::uint32_t virtualKey, std::uint32_t flags) {
    KeyMessage key{};
    const bool extended = (flags >> 24 & 1u) != 0;
    key.physicalKey = (flags >> 16 & 0xFFu) | (extended ? 0x100u : 0u);
    key.pressed = (flags >> 31 & 1u) == 0;
    // A press whose key was down already repeats.
    key.autoRepeat = key.pressed && (flags >> 30 & 1u) != 0;
    switch (virtualKey) {
    // Either Ctrl says VK_CONTROL; the right one is an extended key.
    case VK_CONTROL:
        key.virtualKey = extended ? screen::VkRControl : screen::VkLControl;
        break;
    case VK_LCONTROL:
    case VK_RCONTROL:
    // With Num Lock off the keypad's arrows type these too; with it on, its digits.
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        key.virtualKey = static_cast<int>(virtualKey);
        break;
    default:
        key.virtualKey = 0;
    }
    // A keypad arrow's release names its arrow whatever Num Lock says now: the table ends what
    // the press began, and a key held since the window became active began as that arrow.
    if (!key.pressed && !extended) {
        for (const WatchedKey& arrow : arrows) {
            if (arrow.physicalKey == (key.physicalKey | 0x100u)) {
                key.virtualKey = arrow.virtualKey;
            }
        }
    }
    return key;
}

std::vector<screen::HeldKey> HeldKeysFrom(const std::function<bool(int virtualKey)>& down) {
    std::vector<screen::HeldKey> held;
    for (std::span<const WatchedKey> keys :
         {std::span<const WatchedKey>(arrows), std::span<const WatchedKey>(controls)}) {
        for (const WatchedKey& key : keys) {
            if (down(key.virtualKey)) {
                held.push_back({key.physicalKey, key.virtualKey});
            }
        }
    }
    return held;
}

std::vector<screen::HeldKey> HeldKeys() {
    return HeldKeysFrom([](int virtualKey) { return GetAsyncKeyState(virtualKey) < 0; });
}

void WatchKeys() {
    if (hook == nullptr) {
        hook = SetWindowsHookExW(WH_KEYBOARD, keyHook, nullptr, GetCurrentThreadId());
    }
}

void StopWatchingKeys() {
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

} // namespace vcl::win32
