// SPDX-License-Identifier: MIT
// Win32 backend of the screen services: user32's pointer and key calls, and one pixel read
// through the desktop window's device context, taken and given back on every read.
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

std::int16_t GetKeyState(int virtualKey) {
    return ::GetKeyState(virtualKey);
}

TColor GetScreenPixel(int x, int y) {
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetWindowDC(desktop);
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(desktop, dc);
    return static_cast<TColor>(colour);
}

} // namespace screen
