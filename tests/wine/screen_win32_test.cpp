// SPDX-License-Identifier: MIT
// The Win32 screen services under Wine: a window of known colour made by the test, points off
// the screen, the pointer, and what many reads leave behind.
#include "colour/colour.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <climits>
#include <thread>

namespace {

// A top-most window filled with one colour, shown and painted.
class ColourWindow {
public:
    // The cast hands the number over unchanged, so the colour must be a plain RGB value. The brush
    // is made before the body runs because the window class needs it as its background.
    ColourWindow(int x, int y, int width, int height, TColor colour)
        : brush_(CreateSolidBrush(static_cast<COLORREF>(colour))) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = brush_;
        windowClass.lpszClassName = L"HoroneTestColour";
        // A class left by an earlier instance would make the registration fail and keep its old
        // brush. Unregistering fails while a window of the class exists, so keep only one
        // ColourWindow alive at a time.
        UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
        RegisterClassW(&windowClass);
        // A popup without border or caption has a client area as large as the window, so the brush
        // fills the whole rectangle.
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName,
                                  L"colour", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        // Sends the pending paint straight to the window procedure, where DefWindowProcW erases
        // the background with the class brush.
        UpdateWindow(window_);
    }
    ~ColourWindow() {
        DestroyWindow(window_);
        DeleteObject(brush_);
    }
    // A copy would destroy the same window and brush a second time.
    ColourWindow(const ColourWindow&) = delete;
    ColourWindow& operator=(const ColourWindow&) = delete;

private:
    HBRUSH brush_;
    HWND window_ = nullptr;
};

void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

// Wine shows a window on the X server a moment after Win32 has it.
bool readsSoon(int x, int y, TColor expected) {
    // Up to 100 tries with 20 ms between them, so about two seconds before giving up. Messages are
    // pumped before each read so that a waiting repaint is done first.
    for (int i = 0; i < 100; ++i) {
        pumpMessages();
        if (screen::GetScreenPixel(x, y) == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(Win32Screen, ReadsTheColourOfAWindow) {
    // Three unequal channels, as in the first colour, show up a swap of red and blue that white
    // would hide.
    for (TColor colour :
         {RgbColor(0x12, 0x34, 0x56), RgbColor(191, 191, 0), RgbColor(255, 255, 255)}) {
        ColourWindow window(40, 30, 20, 10, colour);
        EXPECT_TRUE(readsSoon(45, 35, colour)) << ColorHtmlText(colour);
    }
}

TEST(Win32Screen, PointsOffTheScreenReadInvalid) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Columns run from 0 to width - 1, so width itself is the first one outside; the INT limits
    // would expose overflow in coordinate arithmetic.
    const POINT points[] = {{-1, 0},       {0, -1},      {width, 0},         {0, height},
                            {-1000000, 5}, {5, 1000000}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    for (const POINT& point : points) {
        EXPECT_EQ(screen::GetScreenPixel(point.x, point.y), screen::ClrInvalid)
            << point.x << ", " << point.y;
    }
}

TEST(Win32Screen, TheCursorGoesWhereItIsSentAndStopsAtTheEdge) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    struct Row {
        TPoint asked;
        TPoint reached;
    };
    // Each axis is clamped on its own: -50 becomes 0 while 99999 becomes height - 1.
    const Row rows[] = {{{123, 45}, {123, 45}},
                        {{-50, 99999}, {0, height - 1}},
                        {{INT_MAX, INT_MIN}, {width - 1, 0}}};
    for (const Row& row : rows) {
        screen::SetCursorPos(row.asked.X, row.asked.Y);
        TPoint at;
        ASSERT_TRUE(screen::GetCursorPos(&at));
        EXPECT_EQ(at.X, row.reached.X) << row.asked.X;
        EXPECT_EQ(at.Y, row.reached.Y) << row.asked.Y;
    }
}

TEST(Win32Screen, ManyReadsLeaveNoObjectsBehind) {
    ColourWindow window(0, 0, 64, 64, RgbColor(1, 2, 3));
    ASSERT_TRUE(readsSoon(10, 10, RgbColor(1, 2, 3)));
    HANDLE process = GetCurrentProcess();
    DWORD gdiBefore = GetGuiResources(process, GR_GDIOBJECTS);
    DWORD userBefore = GetGuiResources(process, GR_USEROBJECTS);
    // A device context left behind by each read would run out long before the end, and the
    // reads would turn invalid.
    int wrong = 0;
    for (int i = 0; i < 100000; ++i) {
        // The reads walk the 64 x 64 window row by row and start again after 4096; i = 100 reads
        // (36, 1).
        if (screen::GetScreenPixel(i % 64, i / 64 % 64) != RgbColor(1, 2, 3)) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(GetGuiResources(process, GR_GDIOBJECTS), gdiBefore);
    EXPECT_EQ(GetGuiResources(process, GR_USEROBJECTS), userBefore);
}

} // namespace
