// SPDX-License-Identifier: MIT
// The X11 screen services against a real X server: windows of known colours made by the test,
// the pointer moved from outside, points off the screen, a primary monitor away from the root's
// origin, what many reads leave behind, and the colours of screens of every depth.
#include "colour/colour.h"
#include "screen/pixel.h"
#include "screen/screen.h"
#include "screen/screen_x11.h"

// GoogleTest before Xlib, whose None and Bool macros would break its headers.
#include <gtest/gtest.h>

#include "tools/xsession.h"
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xrandr.h>

#include <malloc.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Sets up a known state on one X connection, the test's own, and checks what the screen services
// read or change over theirs. The server keeps no order between two connections, so the helpers
// sync after drawing or moving the pointer, and settle() does the same for the services' requests
// before the test looks. The derived fixture adds a primary monitor with an offset corner and
// undoes it before this one closes the connection. Leak tests compare server resources and heap
// before and after many reads. The depth tests stand apart, each starting a server of its own.
class X11Screen : public testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "display tests need an X server in DISPLAY";
        root_ = DefaultRootWindow(display_);
        width_ = DisplayWidth(display_, DefaultScreen(display_));
        height_ = DisplayHeight(display_, DefaultScreen(display_));
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        // pixelOf() packs eight bits a channel with red at bit 16, and the tests compare colours
        // exactly, so another layout would fail them for no fault of the services.
        ASSERT_EQ(visual->red_mask, 0xFF0000ul) << "the tests expect a 24-bit TrueColor screen";
    }

    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the display may never
        // have been opened.
        if (display_ == nullptr) {
            return;
        }
        for (Window window : windows_) {
            XDestroyWindow(display_, window);
        }
        XCloseDisplay(display_);
    }

    // Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7: red 1, green 2, blue 3 gives
    // 0x010203.
    static unsigned long pixelOf(TColor c) {
        return static_cast<unsigned long>(RedChannel(c)) << 16 | GreenChannel(c) << 8 |
               BlueChannel(c);
    }

    // An unmanaged window filled with one colour, mapped on top and painted when this returns.
    Window showWindow(int x, int y, unsigned w, unsigned h, TColor colour) {
        Window window = xsession::ShowColourWindow(
            display_, x, y, w, h, {RedChannel(colour), GreenChannel(colour), BlueChannel(colour)});
        // Kept for TearDown to destroy, so callers may ignore the returned window.
        windows_.push_back(window);
        return window;
    }

    // Asks over the test's own connection, in root coordinates, so that SetCursorPos is checked
    // without relying on GetCursorPos.
    TPoint pointer() {
        xsession::Point at = xsession::PointerPosition(display_);
        return {at.x, at.y};
    }

    // The services only flush their requests; wait until the server has done them.
    static void settle() { XSync(screen::ServicesXDisplay(), False); }

    void warp(int x, int y) {
        // The coordinates count from the root's corner, wherever the primary monitor is.
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, x, y);
        XSync(display_, False);
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<Window> windows_;
};

TEST_F(X11Screen, ReadsTheColourOfAWindow) {
    const TColor colours[] = {RgbColor(0x12, 0x34, 0x56), RgbColor(255, 0, 0),
                              RgbColor(191, 191, 0), RgbColor(0, 0, 0), RgbColor(255, 255, 255)};
    // Each window covers the one before at the same place. The two reads are its first and last
    // pixels: 40 + 20 - 1 = 59 and 30 + 10 - 1 = 39.
    for (TColor colour : colours) {
        showWindow(40, 30, 20, 10, colour);
        EXPECT_EQ(screen::GetScreenPixel(40, 30), colour) << ColorHtmlText(colour);
        EXPECT_EQ(screen::GetScreenPixel(59, 39), colour) << ColorHtmlText(colour);
    }
}

TEST_F(X11Screen, ReadsTheRootWhereNoWindowIs) {
    const TColor colour = RgbColor(1, 2, 3);
    XSetWindowBackground(display_, root_, pixelOf(colour));
    // Setting the background changes nothing already painted; the clear is what repaints the root
    // with it.
    XClearWindow(display_, root_);
    XSync(display_, False);
    EXPECT_EQ(screen::GetScreenPixel(width_ - 1, height_ - 1), colour);
    EXPECT_EQ(screen::GetScreenPixel(0, height_ - 1), colour);
}

TEST_F(X11Screen, AWindowOnTopHidesTheOneBelow) {
    // The windows share the square from 130 to 149, so (140, 140) tells which is on top, while
    // (110, 110) and (170, 170) each lie in only one.
    showWindow(100, 100, 50, 50, RgbColor(10, 20, 30));
    showWindow(130, 130, 50, 50, RgbColor(200, 100, 50));
    EXPECT_EQ(screen::GetScreenPixel(110, 110), RgbColor(10, 20, 30));
    EXPECT_EQ(screen::GetScreenPixel(140, 140), RgbColor(200, 100, 50));
    EXPECT_EQ(screen::GetScreenPixel(170, 170), RgbColor(200, 100, 50));
}

TEST_F(X11Screen, PointsOffTheScreenReadInvalidQuietly) {
    showWindow(0, 0, 20, 20, RgbColor(9, 8, 7));
    struct Point {
        int x;
        int y;
    };
    // The first four points are one pixel past each edge. X requests carry coordinates as signed
    // 16-bit numbers, hence the pairs at the limits of that range.
    const Point points[] = {
        {-1, 0},
        {0, -1},
        {width_, 0},
        {0, height_},
        {-1000000, 5},
        {5, 1000000},
        {INT_MIN, INT_MAX},
        {INT_MAX, INT_MIN},
        {-32768, -32768},
        {32767, 32767},
        // Beyond 16 bits these would wrap around onto the window at (10, 10).
        {65546, 10},
        {10, 65546},
        {10 - 65536, 10},
    };
    // Xlib's default error handler prints to stderr and ends the process; the capture shows that a
    // refused read does neither.
    testing::internal::CaptureStderr();
    for (const Point& point : points) {
        EXPECT_EQ(screen::GetScreenPixel(point.x, point.y), screen::ClrInvalid)
            << point.x << ", " << point.y;
    }
    // The connection survives the refused requests.
    EXPECT_EQ(screen::GetScreenPixel(10, 10), RgbColor(9, 8, 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A global, because Xlib calls its error handler as a plain function with no user data.
int otherErrors = 0;
int countError(Display*, XErrorEvent*) {
    ++otherErrors;
    return 0;
}

TEST_F(X11Screen, ErrorsOfOtherRequestsGoOnToTheInstalledHandler) {
    showWindow(0, 0, 20, 20, RgbColor(4, 5, 6));
    XErrorHandler before = XSetErrorHandler(countError);
    Display* connection = screen::ServicesXDisplay();
    ASSERT_NE(connection, nullptr);
    // An error on the services' own connection that is not a pixel read's.
    XFreePixmap(connection, None);
    // XFreePixmap gets no reply, and its error arrives only when the connection is next read. This
    // read waits for a reply to a later request, so the error has been handled by the time it
    // returns.
    EXPECT_EQ(screen::GetScreenPixel(5, 5), RgbColor(4, 5, 6));
    EXPECT_EQ(otherErrors, 1);
    // The count stays at 1: a read off the screen must not reach the installed handler.
    EXPECT_EQ(screen::GetScreenPixel(-5, 5), screen::ClrInvalid);
    EXPECT_EQ(otherErrors, 1);
    XSetErrorHandler(before);
}

TEST_F(X11Screen, CursorPositionFollowsThePointer) {
    const TPoint places[] = {{123, 45}, {0, 0}, {width_ - 1, height_ - 1}};
    for (const TPoint& place : places) {
        warp(place.X, place.Y);
        TPoint read;
        EXPECT_TRUE(screen::GetCursorPos(&read));
        EXPECT_EQ(read.X, place.X);
        EXPECT_EQ(read.Y, place.Y);
    }
}

TEST_F(X11Screen, SetCursorPosMovesThePointerAndStopsAtTheEdge) {
    struct Row {
        TPoint asked;
        TPoint reached;
    };
    // Each coordinate is clamped by itself, so -50 becomes 0 while 99999 becomes the last row. Cut
    // to 16 bits, 70000 would turn into 4464 instead of stopping at the right edge.
    const Row rows[] = {
        {{200, 100}, {200, 100}},
        {{-50, 99999}, {0, height_ - 1}},
        {{INT_MAX, INT_MIN}, {width_ - 1, 0}},
        {{70000, 20}, {width_ - 1, 20}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(screen::SetCursorPos(row.asked.X, row.asked.Y));
        settle();
        TPoint at = pointer();
        EXPECT_EQ(at.X, row.reached.X) << row.asked.X;
        EXPECT_EQ(at.Y, row.reached.Y) << row.asked.Y;
    }
}

// A primary monitor whose top-left corner is not the root's: screen positions count from it.
class PrimaryMonitor : public X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; without this check
        // the code below would go on with a null display.
        ASSERT_FALSE(HasFatalFailure());
        name_ = XInternAtom(display_, "HORONE-TEST", False);
        // Made with no outputs, so it is only a named rectangle on the root. The request has
        // copied the structure by the time it is freed.
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, 0);
        monitor->name = name_;
        monitor->primary = True;
        monitor->automatic = False;
        monitor->x = 100;
        monitor->y = 50;
        monitor->width = 400;
        monitor->height = 300;
        monitor->mwidth = 100;
        monitor->mheight = 75;
        XRRSetMonitor(display_, root_, monitor);
        XRRFreeMonitors(monitor);
        XSync(display_, False);
    }
    void TearDown() override {
        // The name is None when SetUp stopped early or the test has already deleted the monitor.
        // Otherwise it must go while the connection is still open, since the server would keep it
        // for later tests.
        if (display_ != nullptr && name_ != None) {
            XRRDeleteMonitor(display_, root_, name_);
            XSync(display_, False);
        }
        X11Screen::TearDown();
    }
    Atom name_ = None;
};

TEST_F(PrimaryMonitor, PositionsCountFromItsCorner) {
    showWindow(40, 20, 10, 10, RgbColor(50, 60, 70));
    // Root (45, 25) lies inside the window, and counted from the monitor's corner it is 45 - 100 =
    // -55 and 25 - 50 = -25. Negative positions are therefore valid, and the pixel read takes the
    // same ones.
    warp(45, 25);
    TPoint read;
    EXPECT_TRUE(screen::GetCursorPos(&read));
    EXPECT_EQ(read.X, -55);
    EXPECT_EQ(read.Y, -25);
    EXPECT_EQ(screen::GetScreenPixel(read.X, read.Y), RgbColor(50, 60, 70));
    // -101 + 100 is root column -1, the first one off the screen; -100 would still be on it.
    EXPECT_EQ(screen::GetScreenPixel(-101, 0), screen::ClrInvalid);

    screen::SetCursorPos(0, 0);
    settle();
    TPoint at = pointer();
    EXPECT_EQ(at.X, 100);
    EXPECT_EQ(at.Y, 50);
}

TEST_F(PrimaryMonitor, ChangesAreSeenWhileRunning) {
    warp(100, 50);
    TPoint read;
    screen::GetCursorPos(&read);
    EXPECT_EQ(read.X, 0);
    EXPECT_EQ(read.Y, 0);

    XRRDeleteMonitor(display_, root_, name_);
    XSync(display_, False);
    // Keeps TearDown from deleting the monitor a second time.
    name_ = None;
    // The first read after the change already counts from the root's corner.
    screen::GetCursorPos(&read);
    // The pointer has not moved, only the origin: root (100, 50) was (0, 0) from the monitor's
    // corner.
    EXPECT_EQ(read.X, 100);
    EXPECT_EQ(read.Y, 50);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool plainHeap = false;
#else
constexpr bool plainHeap = true;
#endif

// Resources that the X server holds for this process's connections.
long serverResources(Display* display) {
    // None as the client asks about all clients, and the mask asks for their process ids.
    XResClientIdSpec all{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &all, &count, &ids) != Success) {
        // A negative total marks a failed query, which ManyReadsLeaveNothingBehind rejects by
        // requiring more than zero.
        return -1;
    }
    long total = 0;
    for (long i = 0; i < count; ++i) {
        // Matching on the process id counts the test's connection and the services' together, with
        // no need to know either's client id.
        if (XResGetClientPid(&ids[i]) != getpid()) {
            continue;
        }
        int types = 0;
        XResType* resources = nullptr;
        const auto& [id, length, value] = ids[i];
        XResQueryClientResources(display, id.client, &types, &resources);
        for (int t = 0; t < types; ++t) {
            total += resources[t].count;
        }
        XFree(resources);
    }
    XResClientIdsDestroy(count, ids);
    return total;
}

TEST_F(X11Screen, ManyReadsLeaveNothingBehind) {
    showWindow(0, 0, 64, 64, RgbColor(1, 1, 1));
    // The first read opens the connection; measure from after it.
    screen::GetScreenPixel(0, 0);
    long resourcesBefore = serverResources(display_);
    ASSERT_GT(resourcesBefore, 0);
    std::size_t heapBefore = mallinfo2().uordblks;
    for (int i = 0; i < 20000; ++i) {
        // Walks the window row by row: i = 130 reads (2, 2).
        screen::GetScreenPixel(i % 64, i / 64 % 64);
        // x is negative on every turn, so the path of refused reads is measured for leaks too.
        screen::GetScreenPixel(-1 - i, i);
    }
    std::size_t heapAfter = mallinfo2().uordblks;
    EXPECT_EQ(serverResources(display_), resourcesBefore);
    // A leaked image per read would be megabytes by now. The sanitizer's allocator keeps books
    // of its own, and its leak check covers that build.
    if (plainHeap) {
        // The slack of 65536 bytes over 20000 turns is about 3 bytes a turn, too little to hide
        // even a small block lost each time.
        EXPECT_LT(heapAfter, heapBefore + 64 * 1024) << heapBefore << " -> " << heapAfter;
    }
}

TEST_F(X11Screen, RandomPointsReadInvalidExactlyOffTheScreen) {
    // The fixed seed repeats the same points on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> near(-3000, 3000);
    const int extremes[] = {INT_MIN, INT_MIN + 1, -65536, -32769, -32768, -1,          0,
                            1,       32767,       32768,  65535,  65536,  INT_MAX - 1, INT_MAX};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(extremes) - 1);
    // Mixes any int, the extremes, values near the screen and values on it. With any int alone
    // hardly a point would hit the screen; the last case, taken for both coordinates about once in
    // 16, puts some 6000 of the 100000 points there.
    auto coordinate = [&](int edge) {
        switch (random() % 4) {
        case 0:
            return any(random);
        case 1:
            return extremes[pick(random)];
        case 2:
            return near(random);
        default:
            return std::uniform_int_distribution<int>(0, edge - 1)(random);
        }
    };
    screen::GetScreenPixel(0, 0);
    long resourcesBefore = serverResources(display_);
    std::size_t heapBefore = mallinfo2().uordblks;
    testing::internal::CaptureStderr();
    int wrong = 0;
    for (int i = 0; i < 100000; ++i) {
        int x = coordinate(width_);
        int y = coordinate(height_);
        bool onScreen = x >= 0 && x < width_ && y >= 0 && y < height_;
        TColor colour = screen::GetScreenPixel(x, y);
        // The two flags are equal exactly when the read is wrong: invalid on the screen, or a
        // colour off it. A value below -1 is wrong anywhere.
        if ((colour == screen::ClrInvalid) == onScreen || colour < -1) {
            // Reports the first four wrong points only, but goes on counting the rest.
            if (++wrong < 5) {
                ADD_FAILURE() << x << ", " << y << " read " << colour;
            }
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(serverResources(display_), resourcesBefore);
    if (plainHeap) {
        EXPECT_LT(mallinfo2().uordblks, heapBefore + 64 * 1024);
    }
}

} // namespace

// What the X server says each pixel value of a screen is, against what the decoder makes of
// it: every value of every channel, on a server of each depth that the program reads.
class ServerColours : public testing::TestWithParam<int> {};

TEST_P(ServerColours, EveryChannelValueDecodesToTheServersColour) {
    const int depth = GetParam();
    xsession::PrivateServer server({"320x240x" + std::to_string(depth)});
    ASSERT_TRUE(server.ready()) << "no X server of depth " << depth;
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const int number = DefaultScreen(display);
    ASSERT_EQ(DefaultDepth(display, number), depth);
    Visual* visual = DefaultVisual(display, number);
    const screen::PixelMasks masks{visual->red_mask, visual->green_mask, visual->blue_mask};
    int checked = 0;
    int wrong = 0;
    for (unsigned long mask : {masks.red, masks.green, masks.blue}) {
        // The mask's trailing zeros give the channel's position and the bits above them its range:
        // a green mask of 0x7E0 gives shift 5 and 0x3F + 1 = 64 values. The other two channels
        // stay zero.
        const int shift = std::countr_zero(mask);
        const unsigned long count = (mask >> shift) + 1;
        std::vector<XColor> colours(count);
        for (unsigned long value = 0; value < count; ++value) {
            colours[value].pixel = value << shift;
        }
        // Fills in red, green and blue for each pixel from the server's colormap, as 16-bit
        // values.
        XQueryColors(display, DefaultColormap(display, number), colours.data(),
                     static_cast<int>(count));
        for (const XColor& said : colours) {
            // The high byte is the 8-bit colour: 0xFFFF becomes 255.
            const TColor expected = RgbColor(said.red >> 8, said.green >> 8, said.blue >> 8);
            const TColor decoded = screen::DecodePixel(said.pixel, masks);
            ++checked;
            // The count rises only on a mismatch, and only the first five are reported.
            if (decoded != expected && ++wrong <= 5) {
                ADD_FAILURE() << "pixel 0x" << std::hex << said.pixel << " decodes to "
                              << ColorHtmlText(decoded) << ", the server says "
                              << ColorHtmlText(expected);
            }
        }
    }
    XCloseDisplay(display);
    EXPECT_EQ(wrong, 0) << "of " << checked;
    // 5, 6 and 5 bits at depth 16, 8 each at 24, 10 each at 30.
    const int perDepth = depth == 15 ? 96 : depth == 16 ? 128 : depth == 24 ? 768 : 3072;
    // Guards against loops that checked too little: depth 15 gives 3 * 32 = 96 values, depth 16
    // gives 32 + 64 + 32 = 128.
    EXPECT_EQ(checked, perDepth);
}

INSTANTIATE_TEST_SUITE_P(Depths, ServerColours, testing::Values(15, 16, 24, 30),
                         [](const testing::TestParamInfo<int>& depth) {
                             // Names each case by its depth, as in depth16, where GoogleTest would
                             // otherwise use the index.
                             return "depth" + std::to_string(depth.param);
                         });
