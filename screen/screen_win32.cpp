// SPDX-License-Identifier: MIT
// Win32 backend of the screen services: user32's pointer calls, and one pixel read through the
// desktop window's device context, taken and given back on every read. The key states are the
// key-state table's, which the control layer feeds.
#include "screen.h"

#include <windows.h>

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
    return ::SetCursorPos(x, y) != FALSE;
}

TColor GetScreenPixel(int x, int y) {
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetWindowDC(desktop);
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(desktop, dc);
    return static_cast<TColor>(colour);
}

} // namespace screen
