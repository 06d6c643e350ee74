// SPDX-License-Identifier: MIT
// The Win32 backend's keys for the key-state table: each key message of the program's thread as
// the table takes it (the scan code with its extended-key flag for the physical key, the virtual
// key it types), the watched keys held as the window becomes active, and a hook that sees every
// key message the thread takes from its queue, in the program's own loop or in a modal one (a
// window being moved). Windows' own key state is not used: it keeps a key down whose release
// went to another program, and a keypad key down whose release came after Num Lock changed.
#pragma once

#include "screen/keystate.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vcl::win32 {

struct KeyMessage {
    std::uint32_t physicalKey;
    int virtualKey;
    bool pressed;
    bool autoRepeat;
};

// A key message's virtual key (wParam) and flags (lParam) as the table takes them.
KeyMessage KeyFromMessage(std::uint32_t virtualKey, std::uint32_t flags);

// The watched keys that are down as down(virtualKey) says, with the physical key each one's own
// key has; a keypad arrow held reads as the arrow key.
std::vector<screen::HeldKey> HeldKeysFrom(const std::function<bool(int virtualKey)>& down);
// The same from the keyboard as it is now.
std::vector<screen::HeldKey> HeldKeys();

// The hook on the calling thread, from the first call to StopWatchingKeys.
void WatchKeys();
void StopWatchingKeys();

} // namespace vcl::win32
