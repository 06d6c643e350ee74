// SPDX-License-Identifier: MIT
// Win32 backend of the screen services: user32's pointer calls, and one pixel read through the
// desktop window's device context, taken and given back on every read. The key states are the
// key-state table's, which the control layer feeds.
#include "screen.h"

#include <windows.h>

#include <algorithm>

namespace screen {

bool GetCursorPos(TPoint* point) {
    POINT position;
    if (!::GetCursorPos(&position)) {
        return false;
    }
    point->X = position.x;
    point->Y = position.y;
    return true;
}

bool SetCursorPos(int x, int y) {
    // Windows stops the pointer at the desktop's edge; Wine 10 puts a place far right of it at
    // the left edge. Brought to the edge here first, it stops there on both.
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + std::max(::GetSystemMetrics(SM_CXVIRTUALSCREEN), 1) - 1;
    const int bottom = top + std::max(::GetSystemMetrics(SM_CYVIRTUALSCREEN), 1) - 1;
    return ::SetCursorPos(std::clamp(x, left, right), std::clamp(y, top, bottom)) != FALSE;
}

TColor GetScreenPixel(int x, int y) {
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetWindowDC(desktop);
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(desktop, dc);
    return static_cast<TColor>(colour);
}

} // namespace screen
