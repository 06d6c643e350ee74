// SPDX-License-Identifier: MIT
// The real program under a window manager, used as a person would: windows of known colours
// under the pointer, keys pressed through XTEST, radio buttons and Clear clicked, and what the
// program shows read back from the clipboard and from the screen.
#include <gtest/gtest.h>

#include "tools/form_places.h"
#include "tools/program_window.h"
#include "tools/xsession.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using xsession::Point;
using xsession::Rgb;

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// HORONE_WINE_EXE names the Windows program to drive under Wine instead of the Linux one.
const char* wineExe() {
    return std::getenv("HORONE_WINE_EXE");
}
bool underWine() {
    return wineExe() != nullptr;
}

std::vector<std::string> command() {
    if (underWine()) {
        return {"wine", wineExe()};
    }
    return {HORONE_PROGRAM};
}

class Program : public testing::Test, protected driver::ProgramWindow {
protected:
    void SetUp() override { start({}); }

    void start(const std::vector<std::string>& environment) {
        openDisplay();
        ASSERT_FALSE(HasFatalFailure());
        root_ = DefaultRootWindow(display_);
        useHands(std::make_unique<driver::XTestHands>(display_));
        // Away from where the program's window opens, in the middle of the screen.
        xsession::MoveTo(20, 20);
        // The first start in a fresh Wine prefix sets the prefix up and takes seconds.
        startProgram(command(), environment, 30s);
        ASSERT_FALSE(HasFatalFailure());
        // Wine can map the window first and move it to its place a moment later.
        Point placed = clientOrigin();
        ASSERT_TRUE(xsession::WaitFor(
            [this, &placed] {
                pause(100ms);
                Point now = clientOrigin();
                bool settled = now.x == placed.x && now.y == placed.y;
                placed = now;
                return settled;
            },
            5s))
            << "the program's window did not settle";
        left_ = placed.x;
        top_ = placed.y;
        // Give the first samples time to land.
        pause(200ms);
    }

    Point clientOrigin() {
        Point origin;
        Window child = 0;
        XTranslateCoordinates(display_, window_, root_, 0, 0, &origin.x, &origin.y, &child);
        return origin;
    }

    void TearDown() override {
        // Under Wine the program that takes a key from the X server tells the other Wine
        // programs that it was let go: the next program would find a key held whose release it
        // was ended before taking.
        if (underWine()) {
            pause(200ms);
        }
        endProgram();
        for (Window window : windows_) {
            XDestroyWindow(display_, window);
        }
        closeDisplay();
    }

    Window showWindow(int x, int y, unsigned size, Rgb colour, bool managed = false) {
        Window window = xsession::ShowColourWindow(display_, x, y, size, size, colour, managed);
        windows_.push_back(window);
        return window;
    }

    // Closes the window as its close button does.
    void close() {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window_;
        message.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &message);
        XSync(display_, False);
    }

    // A point of the program's client area, in root coordinates.
    void moveToClient(int x, int y) { xsession::MoveTo(left_ + x, top_ + y); }

    Point pointer() { return xsession::PointerPosition(display_); }

    // What a copy put on the clipboard, once it is there.
    std::string copied() { return xsession::CopiedText(2s); }
    std::string copyAll(int x, int y) { return ProgramWindow::copyAll(x, y, 2s); }
    std::string copyControl(const char* name) { return ProgramWindow::copyControl(name, 2s); }
    std::string copyList() { return copyControl("Memo1"); }
    static places::Place list() { return places::Of("Memo1"); }
    // The HTML box, clicked right of its text: the colour under the pointer is the box's own.
    std::string copyHtmlBox() {
        const places::Place box = places::Of("Edit6");
        return copyAll(box.left + box.width - 7, box.centreY());
    }
    // A row of the list below its first few lines, where a click puts the caret at the end.
    static int belowTheLines() { return list().top + list().height - 11; }

    Rgb swatch() {
        const places::Point at = places::Centre("Panel1");
        return xsession::ScreenPixel(display_, left_ + at.x, top_ + at.y);
    }

    // The client area as it is on the screen now.
    std::unique_ptr<xsession::Screenshot> shoot() {
        return std::make_unique<xsession::Screenshot>(display_, left_, top_, 164, 315);
    }

    // Points at a place, lets a sample show it, and holds Ctrl there to add its lines.
    void captureAt(int x, int y, std::chrono::milliseconds time) {
        xsession::MoveTo(x, y);
        pause(150ms);
        xsession::HoldKey(display_, "Control_L", time);
    }

    // Points at a place of the 24-bit display and waits until the program has sampled it: its
    // swatch shows the pixel there (a busy machine, or Wine, can take a few ticks to see the
    // pointer move).
    void pointAt(int x, int y) {
        // The window first shows the colour where the pointer is now, so that the colour of the
        // new place, shown there before, is not taken for the program having read it.
        const Point from = xsession::PointerPosition(display_);
        const Rgb before = xsession::ScreenPixel(display_, from.x, from.y);
        xsession::WaitFor([&] { return swatch() == before; }, 2s);
        xsession::MoveTo(x, y);
        const Rgb under = xsession::ScreenPixel(display_, x, y);
        EXPECT_TRUE(xsession::WaitFor([&] { return swatch() == under; }, 2s)) << x << "," << y;
        pause(100ms);
    }

    // A capture, an arrow, and the close button, as a short session of use goes; the program
    // must then end by itself.
    void useAndClose() {
        showWindow(50, 50, 100, {18, 52, 86});
        clickControl("Panel1");
        captureAt(60, 60, 250ms);
        xsession::HoldKey(display_, "Right", 250ms);
        close();
        EXPECT_EQ(program_->WaitForExit(5s), 0);
    }

    // A short press of a key, long enough to be seen, too short for a keyboard tick to count on.
    void tap(const char* keysym) {
        xsession::HoldKey(display_, keysym, 30ms);
        pause(30ms);
    }

    Window root_ = 0;
    std::vector<Window> windows_;
};

// A desktop groups the window under its menu entry by the class that the entry names.
TEST_F(Program, TheWindowHasTheClassItsDesktopEntryNames) {
    if (underWine()) {
        GTEST_SKIP() << "Wine names the class after the .exe";
    }
    std::ifstream entry(HORONE_DESKTOP_ENTRY);
    std::string wanted;
    for (std::string line; std::getline(entry, line);) {
        if (line.starts_with("StartupWMClass=")) {
            wanted = line.substr(line.find('=') + 1);
        }
    }
    ASSERT_FALSE(wanted.empty()) << "no StartupWMClass in " << HORONE_DESKTOP_ENTRY;
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(display_, window_, &hint), 0);
    std::string name = hint.res_name;
    std::string windowClass = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(name, "horone");
    EXPECT_EQ(windowClass, wanted);
}

TEST_F(Program, TheWindowIsFixedTitledCentredAndAbove) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    EXPECT_EQ(attributes.width, 164);
    EXPECT_EQ(attributes.height, 315);
    EXPECT_EQ(xsession::TextProperty(display_, window_, "_NET_WM_NAME"), "ホロネ(V11.5.22)");
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(display_, window_, &hint));
    // Wine names every program's windows after its .exe.
    EXPECT_STREQ(hint.res_name, underWine() ? "horone.exe" : "horone");
    EXPECT_STREQ(hint.res_class, underWine() ? "horone.exe" : "ホロネ");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_TRUE(xsession::HasState(display_, window_, "_NET_WM_STATE_ABOVE"));
    // Fixed: the smallest and the largest size are the client area.
    XSizeHints size{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display_, window_, &size, &supplied));
    EXPECT_EQ(size.min_width, 164);
    EXPECT_EQ(size.max_width, 164);
    EXPECT_EQ(size.min_height, 315);
    EXPECT_EQ(size.max_height, 315);
    // Centred on the desktop, give or take the frame.
    int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
    int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
    EXPECT_NEAR(left_ + 82, screenWidth / 2, 30);
    EXPECT_NEAR(top_ + 157, screenHeight / 2, 30);
    EXPECT_TRUE(xsession::HasProperty(display_, window_, "_NET_WM_ICON"));
}

TEST_F(Program, TheSwatchShowsTheColourUnderThePointer) {
    const Rgb colours[] = {{191, 191, 0}, {255, 0, 0}, {18, 52, 86}, {0, 0, 0}};
    for (const Rgb& colour : colours) {
        showWindow(50, 50, 100, colour);
        xsession::MoveTo(60 + static_cast<int>(colour.red % 50), 90);
        EXPECT_TRUE(xsession::WaitFor([&] { return swatch() == colour; }, 2s))
            << colour.red << " " << colour.green << " " << colour.blue;
    }
}

TEST_F(Program, ControlAddsALineInTheCheckedForm) {
    showWindow(50, 50, 100, {191, 191, 0});
    struct Row {
        const char* form;
        const char* line;
    };
    const Row rows[] = {
        {"RadioButton1", "X-62:Y-84 : 49087"},
        {"RadioButton2", "X-62:Y-84 : $00BFBF"},
        {"RadioButton3", "X-62:Y-84 : #BFBF00"},
        {"RadioButton4", "X-62:Y-84 : R-191 G-191 B-0"},
    };
    for (const Row& row : rows) {
        clickControl(row.form);
        clickControl("Button1");
        pointAt(62, 84);
        xsession::HoldKey(display_, "Control_L", 350ms);
        std::vector<std::string> copied = xsession::Lines(copyList());
        ASSERT_FALSE(copied.empty()) << row.line;
        // Lines made while Ctrl+A was held come after the selection and are not copied.
        for (const std::string& line : copied) {
            EXPECT_EQ(line, row.line);
        }
    }
}

TEST_F(Program, RightControlHeldAddsAboutTenLinesASecond) {
    showWindow(50, 50, 100, {18, 52, 86});
    clickControl("Panel1");
    pointAt(70, 71);
    xsession::HoldKey(display_, "Control_R", 1000ms);
    std::vector<std::string> copied = xsession::Lines(copyList());
    EXPECT_GE(copied.size(), 7u);
    EXPECT_LE(copied.size(), 13u);
    for (const std::string& line : copied) {
        EXPECT_EQ(line, "X-70:Y-71 : #123456");
    }
}

// A pointer device that comes and goes while the program runs, as when a seat gets its first
// pointer or a second one is taken away: the program runs on and samples as before.
TEST_F(Program, APointerDeviceComingAndGoingLeavesItRunning) {
    showWindow(50, 50, 100, {18, 52, 86});
    ASSERT_EQ(std::system("xinput create-master horone-test"), 0);
    pause(500ms);
    ASSERT_EQ(std::system("xinput remove-master 'horone-test pointer'"), 0);
    pause(1s);
    ASSERT_TRUE(program_->Running());
    clickControl("Panel1");
    pointAt(70, 71);
    xsession::HoldKey(display_, "Control_L", 350ms);
    std::vector<std::string> copied = xsession::Lines(copyList());
    ASSERT_FALSE(copied.empty());
    for (const std::string& line : copied) {
        EXPECT_EQ(line, "X-70:Y-71 : #123456");
    }
}

TEST_F(Program, AnArrowHeldForASecondMovesThePointerAboutTenPixels) {
    clickControl("Panel1");
    xsession::MoveTo(400, 600);
    xsession::HoldKey(display_, "Right", 1000ms);
    Point at = pointer();
    EXPECT_GE(at.x, 407);
    EXPECT_LE(at.x, 413);
    EXPECT_EQ(at.y, 600);
    // Two arrows at once move diagonally.
    xsession::KeyDown(display_, "Left");
    xsession::HoldKey(display_, "Up", 500ms);
    xsession::KeyUp(display_, "Left");
    Point after = pointer();
    // Both axes a step at each tick; a busy machine (the sanitizer build) may let the first or
    // last tick see one of the two keys alone.
    EXPECT_NEAR(at.x - after.x, at.y - after.y, 1);
    EXPECT_GE(at.x - after.x, 3);
    EXPECT_GE(at.y - after.y, 3);
}

TEST_F(Program, KeysGoingToAnotherWindowDoNothing) {
    Window other = showWindow(300, 100, 200, {10, 200, 10}, true);
    ASSERT_TRUE(xsession::WaitFor([&] { return xsession::ActiveWindow(display_) == other; }))
        << "the other window did not become active";
    xsession::MoveTo(400, 200);
    xsession::HoldKey(display_, "Right", 400ms);
    xsession::HoldKey(display_, "Control_L", 400ms);
    Point at = pointer();
    EXPECT_EQ(at.x, 400);
    EXPECT_EQ(at.y, 200);
    std::string copied = copyList();
    EXPECT_EQ(copied.find("X-400:Y-200"), std::string::npos) << copied;
}

TEST_F(Program, ATextBoxCopiesWhatItShows) {
    // Over the box's own background, the box shows that colour and keeps still.
    EXPECT_EQ(copyHtmlBox(), "#DFDFDF");
}

// The text lines in view in the list: for each, its top row and the leftmost and rightmost
// columns of its characters (and of the caret where it stands in the line), in the client area.
struct ListLine {
    int top;
    int left;
    int right;
};

std::vector<ListLine> listLines(const xsession::Screenshot& shot) {
    // Inside the list's frame, left of its scroll bar: x 9 to 135, y 194 to 278.
    const Rgb background = shot.at(20, 276);
    std::vector<ListLine> found;
    bool inLine = false;
    for (int y = 194; y < 279; ++y) {
        int left = -1;
        int right = -1;
        for (int x = 9; x < 136; ++x) {
            const Rgb pixel = shot.at(x, y);
            // Text is dark on the list's light grey.
            if (pixel.red + pixel.green + pixel.blue + 240 <
                background.red + background.green + background.blue) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        // The caret, a line on its own, is no text.
        if (left < 0 || right - left < 3) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            found.push_back({y, left, right});
            inLine = true;
        } else {
            found.back().left = std::min(found.back().left, left);
            found.back().right = std::max(found.back().right, right);
        }
    }
    return found;
}

// The frame around the position is drawn whole: no caption covers a piece of it.
TEST_F(Program, TheFrameAroundThePositionIsUnbroken) {
    auto shot = shoot();
    // Bevel1 spans x 71 to 156 and y 6 to 52: a dark line outside a light one on every edge.
    const Rgb dark = shot->at(71, 30);
    const Rgb light = shot->at(72, 30);
    ASSERT_NE(dark, light);
    struct Edge {
        const char* name;
        int x0, y0, dx, dy, length;
        int lightX, lightY;
    };
    const Edge edges[] = {
        {"top", 74, 6, 1, 0, 80, 0, 1},
        {"bottom", 74, 51, 1, 0, 80, 0, 1},
        {"left", 71, 9, 0, 1, 41, 1, 0},
        {"right", 155, 9, 0, 1, 41, 1, 0},
    };
    for (const Edge& edge : edges) {
        int broken = 0;
        for (int i = 0; i < edge.length; ++i) {
            const int x = edge.x0 + i * edge.dx;
            const int y = edge.y0 + i * edge.dy;
            if (shot->at(x, y) != dark || shot->at(x + edge.lightX, y + edge.lightY) != light) {
                ++broken;
            }
        }
        EXPECT_EQ(broken, 0) << "pixels of the " << edge.name << " edge are covered";
    }
}

TEST_F(Program, TheListHeadingEndsBeforeTheClearButton) {
    auto shot = shoot();
    const Rgb form{191, 191, 0};
    // "ColorMemo" is at x 7 to 63 and y 156 to 167; the button begins at x 70.
    int ink = 0;
    int between = 0;
    for (int y = 156; y < 168; ++y) {
        for (int x = 7; x < 64; ++x) {
            ink += shot->at(x, y) != form ? 1 : 0;
        }
        for (int x = 64; x < 70; ++x) {
            between += shot->at(x, y) != form ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20) << "no heading painted";
    EXPECT_EQ(between, 0) << "the heading runs on towards the button";
}

TEST_F(Program, ControlHomeShiftEndCopiesFromTheFirstLineWhileLinesAreAdded) {
    showWindow(50, 50, 100, {18, 52, 86});
    captureAt(60, 60, 250ms);
    clickClient(list().centreX(), belowTheLines());
    xsession::MoveTo(70, 70);
    pause(150ms);
    xsession::ClearClipboard(display_);
    // Ctrl stays down for all three, as a user's hand does; the window adds lines meanwhile.
    xsession::KeyDown(display_, "Control_L");
    pause(150ms);
    tap("Home");
    pause(150ms);
    xsession::KeyDown(display_, "Shift_L");
    tap("End");
    xsession::KeyUp(display_, "Shift_L");
    pause(150ms);
    tap("c");
    xsession::KeyUp(display_, "Control_L");
    const std::string text = copied();
    std::vector<std::string> copiedLines = xsession::Lines(text);
    ASSERT_GE(copiedLines.size(), 2u) << text;
    EXPECT_EQ(copiedLines.front(), "X-60:Y-60 : #123456");
    EXPECT_EQ(copiedLines.back(), "X-70:Y-70 : #123456");
}

TEST_F(Program, PastingPutsTheTextWhereTheCaretIs) {
    showWindow(50, 50, 100, {18, 52, 86});
    captureAt(60, 60, 250ms);
    ASSERT_EQ(copyHtmlBox(), "#DFDFDF");
    // At the start of the second line, left of its first character.
    clickClient(list().left + 3, list().top + 23);
    xsession::KeyDown(display_, "Control_L");
    pause(150ms);
    tap("v");
    pause(100ms);
    xsession::KeyUp(display_, "Control_L");
    std::vector<std::string> copied = xsession::Lines(copyList());
    ASSERT_GE(copied.size(), 2u);
    EXPECT_EQ(copied[0], "X-60:Y-60 : #123456");
    EXPECT_EQ(copied[1], "#DFDFDFX-60:Y-60 : #123456");
}

TEST_F(Program, TheNewestLineStaysInViewWhileTheCaretIsAtTheEnd) {
    // Long lines, more than the list shows, then short ones: "X-1000:Y-1000 : R-255 G-255 B-255"
    // and "X-60:Y-60 : 1".
    showWindow(950, 950, 100, {255, 255, 255});
    showWindow(50, 50, 100, {1, 0, 0});
    clickControl("RadioButton4");
    captureAt(1000, 1000, 1200ms);
    clickControl("RadioButton1");
    captureAt(60, 60, 250ms);
    pause(100ms);
    std::vector<ListLine> shown = listLines(*shoot());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_LT(shown.back().right - shown.back().left, 80)
        << "the newest line is not the last one in view";
    EXPECT_GT(shown.front().right - shown.front().left, 110) << "the long lines are not above it";
}

TEST_F(Program, CapturesAfterATypedLineKeepTheStartOfEveryLineInView) {
    // Lines wider than the list: "X-1000:Y-1000 : R-255 G-255 B-255".
    showWindow(950, 950, 100, {255, 255, 255});
    clickControl("RadioButton4");
    clickClient(list().centreX(), belowTheLines());
    for (const char* key : {"n", "o", "t", "e"}) {
        tap(key);
    }
    pause(150ms);
    std::vector<ListLine> typed = listLines(*shoot());
    ASSERT_EQ(typed.size(), 1u);
    // Few enough lines that the typed one stays the first in view.
    captureAt(1000, 1000, 300ms);
    pause(100ms);
    std::vector<ListLine> shown = listLines(*shoot());
    ASSERT_GE(shown.size(), 3u);
    ASSERT_LE(shown.size(), 5u) << "the view followed the new lines down";
    EXPECT_EQ(shown[0].left, typed[0].left) << "the typed line moved sideways";
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // Each line begins with an X, where the typed line's n began.
        EXPECT_NEAR(shown[i].left, typed[0].left, 2) << "line " << i;
    }
}

TEST_F(Program, UndoAfterCapturesLeavesEveryCapturedLine) {
    showWindow(50, 50, 100, {18, 52, 86});
    captureAt(60, 60, 350ms);
    const std::string line = "X-60:Y-60 : #123456";
    auto count = [&line](const std::vector<std::string>& copied) {
        return std::count(copied.begin(), copied.end(), line);
    };
    const auto captured = count(xsession::Lines(copyList()));
    ASSERT_GE(captured, 2);
    // Ctrl+Z, again and again, faster than lines are added.
    xsession::KeyDown(display_, "Control_L");
    pause(150ms);
    for (int i = 0; i < 8; ++i) {
        xsession::HoldKey(display_, "z", 10ms);
        pause(15ms);
    }
    xsession::KeyUp(display_, "Control_L");
    std::vector<std::string> copied = xsession::Lines(copyList());
    EXPECT_GE(count(copied), captured);
    for (const std::string& each : copied) {
        EXPECT_TRUE(each.starts_with("X-") && each.find(" : #") != std::string::npos) << each;
    }
}

// Num Lock or Shift changed while a keypad arrow is held changes what the key types; its release
// still stops the pointer.
TEST_F(Program, AKeypadArrowStopsWhenItIsReleased) {
    clickControl("Panel1");
    struct Row {
        const char* what;
        bool numLockBefore;
        const char* key;
        // Wine types keypad 4 with Shift and Num Lock as the digit, where Windows types the
        // arrow.
        bool underWine;
    };
    const Row rows[] = {
        {"Num Lock pressed while the arrow is held", false, "KP_Left", true},
        {"Shift let go while keypad 4 is held with Num Lock on", true, "KP_4", false},
    };
    for (const Row& row : rows) {
        if (underWine() && !row.underWine) {
            continue;
        }
        xsession::MoveTo(400, 600);
        if (row.numLockBefore) {
            tap("Num_Lock");
            xsession::KeyDown(display_, "Shift_L");
        }
        xsession::KeyDown(display_, row.key);
        pause(350ms);
        if (row.numLockBefore) {
            xsession::KeyUp(display_, "Shift_L");
        } else {
            tap("Num_Lock");
        }
        xsession::KeyUp(display_, row.key);
        // Num Lock off again, as the other tests expect it.
        tap("Num_Lock");
        pause(150ms);
        const Point stopped = pointer();
        EXPECT_LT(stopped.x, 400) << row.what << ": the held key did not move the pointer";
        pause(500ms);
        EXPECT_EQ(pointer().x, stopped.x) << row.what << ": the pointer goes on moving";
    }
    // Wine's own key state keeps VK_LEFT down after such a release, and the next program would
    // find the arrow held as its window becomes active; a plain Left clears it.
    if (underWine()) {
        tap("Left");
    }
}

// A key already held when the user clicks the window counts at once, as it does on Windows.
TEST_F(Program, AKeyHeldWhileTheWindowIsClickedCountsAtOnce) {
    Window other = showWindow(300, 100, 200, {10, 200, 10}, true);
    ASSERT_TRUE(xsession::WaitFor([&] { return xsession::ActiveWindow(display_) == other; }))
        << "the other window did not become active";
    xsession::KeyDown(display_, "Right");
    pause(100ms);
    // Well before the server repeats the held key, which would count as a press.
    moveToClient(places::Centre("Panel1").x, places::Centre("Panel1").y);
    xsession::Click();
    const Point clicked = pointer();
    pause(300ms);
    const Point after = pointer();
    xsession::KeyUp(display_, "Right");
    EXPECT_GE(after.x - clicked.x, 2);
    EXPECT_EQ(after.y, clicked.y);
}

// A line of a short form at four-digit places shows whole in the list: its last character shows,
// and its ink ends before the scroll bar. Two colours whose texts differ in the last character
// only, one after the other at one place, must draw two different lines.
TEST_F(Program, EveryShortLineShowsWholeInTheList) {
    const places::Place list = places::Of("Memo1");
    // The list inside its sunken frame.
    const int inside = 2;
    const int listLeft = left_ + list.left + inside;
    const int listTop = top_ + list.top + inside;
    const unsigned listWidth = static_cast<unsigned>(list.width - 2 * inside);
    const unsigned listHeight = static_cast<unsigned>(list.height - 2 * inside);
    const Rgb background{223, 223, 223};
    struct Row {
        const char* form;
        Rgb other;
    };
    // White, and a colour whose text in the form ends in E where white's ends in F (or 4 for 5).
    const Row rows[] = {
        {"RadioButton1", {254, 255, 255}}, // 16777215, 16777214
        {"RadioButton2", {254, 255, 255}}, // $FFFFFF, $FFFFFE
        {"RadioButton3", {255, 255, 254}}, // #FFFFFF, #FFFFFE
    };
    showWindow(1180, 924, 100, {255, 255, 255});
    const places::Place clear = places::Of("Button1");
    for (const Row& row : rows) {
        const places::Place radio = places::Of(row.form);
        clickClient(radio.centreX(), radio.centreY());
        // A few lines at the screen's last pixel, and the list without the pointer over it.
        auto capture = [&](const Rgb& under) {
            clickClient(clear.centreX(), clear.centreY());
            xsession::MoveTo(1279, 1023);
            // The program has sampled the pointer there (Wine can take a moment to see it move).
            EXPECT_TRUE(xsession::WaitFor([&] { return swatch() == under; }, 2s));
            xsession::HoldKey(display_, "Control_L", 150ms);
            xsession::MoveTo(20, 20);
            pause(150ms);
            return std::make_unique<xsession::Screenshot>(display_, listLeft, listTop, listWidth,
                                                          listHeight);
        };
        std::unique_ptr<xsession::Screenshot> white = capture({255, 255, 255});
        Window other = showWindow(1180, 924, 100, row.other);
        std::unique_ptr<xsession::Screenshot> near = capture(row.other);
        XDestroyWindow(display_, other);
        windows_.pop_back();
        XSync(display_, False);
        // The scroll bar begins right of the last column of the list's own colour, on a row
        // below the lines.
        const int below = static_cast<int>(listHeight) - 4;
        int bar = static_cast<int>(listWidth);
        while (bar > 0 && !(white->at(bar - 1, below) == background)) {
            --bar;
        }
        // The first line: its rows, the rightmost ink in them, and whether it differs.
        auto dark = [](const Rgb& pixel) {
            return pixel.red + pixel.green + pixel.blue < 384;
        };
        int firstRow = -1;
        int rightmost = -1;
        bool differs = false;
        for (int y = 0; y < below; ++y) {
            bool inked = false;
            for (int x = 0; x < bar; ++x) {
                const Rgb a = white->at(x, y);
                const Rgb b = near->at(x, y);
                if (dark(a) || dark(b)) {
                    inked = true;
                    rightmost = std::max(rightmost, x);
                }
                differs = differs || !(a == b);
            }
            if (inked && firstRow < 0) {
                firstRow = y;
            } else if (!inked && firstRow >= 0) {
                break;
            }
        }
        ASSERT_GE(firstRow, 0) << row.form << ": no line in the list";
        EXPECT_TRUE(differs) << row.form << ": the last character does not show";
        EXPECT_LT(rightmost, bar - 1)
            << row.form << ": the line runs into the scroll bar at " << bar;
    }
}

// A key held as another window takes the focus acts no more: not while the other window is
// active, not when it is let go or pressed again there.
TEST_F(Program, KeysHeldAsTheFocusGoesAwayStopActing) {
    const Rgb blue{18, 52, 86};
    showWindow(50, 50, 100, blue);
    clickControl("Panel1");
    xsession::MoveTo(60, 60);
    // The program has seen the pointer there before an arrow moves it on from where it is.
    ASSERT_TRUE(xsession::WaitFor([&] { return swatch() == blue; }, 2s));
    xsession::KeyDown(display_, "Control_L");
    xsession::KeyDown(display_, "Right");
    pause(300ms);
    // A window that appears takes the focus, as a dialog of another program does.
    Window other = showWindow(300, 100, 200, {10, 200, 10}, true);
    const bool away = xsession::WaitFor([&] { return xsession::ActiveWindow(display_) == other; });
    // The program hears of it a moment after the window manager says so.
    pause(200ms);
    const Point left = pointer();
    pause(500ms);
    const Point later = pointer();
    xsession::MoveTo(400, 200);
    pause(500ms);
    xsession::KeyUp(display_, "Right");
    xsession::KeyUp(display_, "Control_L");
    pause(300ms);
    xsession::HoldKey(display_, "Control_L", 500ms);
    ASSERT_TRUE(away) << "the other window did not become active";
    EXPECT_GT(left.x, 60) << "the arrow did not move the pointer while the window was active";
    EXPECT_EQ(later.x, left.x) << "the arrow went on moving the pointer";
    std::string copied = copyList();
    EXPECT_NE(copied.find("Y-60 : "), std::string::npos) << "no line while active: " << copied;
    EXPECT_EQ(copied.find("X-400:Y-200"), std::string::npos) << copied;
}

// With two copies running, only the active one acts on the keys.
TEST_F(Program, OfTwoCopiesOnlyTheActiveOneActs) {
    auto second = std::make_unique<xsession::Program>(command());
    Window secondWindow = xsession::MappedClientOf(display_, second->pid(), 30s);
    ASSERT_NE(secondWindow, 0u) << "the second window did not appear";
    ASSERT_TRUE(xsession::WaitFor([&] { return xsession::ActiveWindow(display_) == secondWindow; }))
        << "the second copy did not become active";
    pause(300ms);
    xsession::MoveTo(400, 600);
    pause(150ms);
    xsession::HoldKey(display_, "Right", 1000ms);
    Point at = pointer();
    EXPECT_GE(at.x, 407);
    EXPECT_LE(at.x, 413) << "both copies moved the pointer";
    xsession::MoveTo(420, 620);
    pause(150ms);
    xsession::HoldKey(display_, "Control_L", 500ms);
    // The second copy lies over the first; once it is gone the first is clicked and copied. It
    // goes once it has taken the release, as the fixture's programs do.
    pause(200ms);
    second.reset();
    pause(500ms);
    std::string copied = copyList();
    EXPECT_EQ(copied.find("X-420:Y-620"), std::string::npos) << copied;
}

// The program on an X server of the test's own, with openbox: a screen of another depth, or two
// screens.
class OwnServer : public Program {
protected:
    void SetUp() override {
        if (underWine()) {
            GTEST_SKIP() << "the Wine prefix keeps its desktop and clipboard on the display it "
                            "started on";
        }
    }

    void startOn(const std::vector<std::string>& screens) {
        server_ = std::make_unique<xsession::PrivateServer>(screens);
        ASSERT_TRUE(server_->ready()) << "no private X server";
        const char* display = std::getenv("DISPLAY");
        previousDisplay_ = display != nullptr ? display : "";
        // The program, openbox and the tools all go to its first screen.
        setenv("DISPLAY", (server_->name() + ".0").c_str(), 1);
        windowManager_ = std::make_unique<xsession::Program>(
            std::vector<std::string>{"openbox", "--sm-disable"});
        Display* check = XOpenDisplay(nullptr);
        ASSERT_NE(check, nullptr);
        const bool managed = xsession::WaitFor([check] {
            return xsession::HasProperty(check, DefaultRootWindow(check),
                                         "_NET_SUPPORTING_WM_CHECK");
        });
        XCloseDisplay(check);
        ASSERT_TRUE(managed) << "openbox did not start";
        start({});
    }

    void TearDown() override {
        Program::TearDown();
        display_ = nullptr;
        windowManager_.reset();
        server_.reset();
        if (!previousDisplay_.empty()) {
            setenv("DISPLAY", previousDisplay_.c_str(), 1);
        }
    }

    std::unique_ptr<xsession::PrivateServer> server_;
    std::unique_ptr<xsession::Program> windowManager_;
    std::string previousDisplay_;
};

// Screens of 15, 16 and 30 bits hold colours that 24 bits name otherwise: the program shows the
// colour that the server itself gives for the pixel.
class ScreenDepth : public OwnServer, public testing::WithParamInterface<int> {};

TEST_P(ScreenDepth, ShowsTheColourTheServerGivesForThePixel) {
    ASSERT_NO_FATAL_FAILURE(startOn({"640x480x" + std::to_string(GetParam())}));
    const Colormap colours = DefaultColormap(display_, DefaultScreen(display_));
    for (const char* name : {"#84C2E6", "#123456", "#FFFFFF"}) {
        XColor colour{};
        ASSERT_TRUE(XParseColor(display_, colours, name, &colour));
        ASSERT_TRUE(XAllocColor(display_, colours, &colour));
        XSetWindowBackground(display_, root_, colour.pixel);
        XClearWindow(display_, root_);
        XQueryColor(display_, colours, &colour);
        XSync(display_, False);
        char expected[8];
        std::snprintf(expected, sizeof expected, "#%02X%02X%02X", colour.red >> 8,
                      colour.green >> 8, colour.blue >> 8);
        clickControl("Button1");
        captureAt(10, 10, 250ms);
        std::vector<std::string> copied = xsession::Lines(copyList());
        ASSERT_FALSE(copied.empty()) << name;
        EXPECT_EQ(copied[0], std::string("X-10:Y-10 : ") + expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepth, testing::Values(15, 16, 24, 30),
                         [](const testing::TestParamInfo<int>& depth) {
                             return "depth" + std::to_string(depth.param);
                         });

TEST_F(OwnServer, AScreenOfPaletteColoursIsRefusedInOneLine) {
    xsession::PrivateServer server({"640x480x8"});
    ASSERT_TRUE(server.ready());
    xsession::Program program(command(), {"DISPLAY=" + server.name()});
    EXPECT_EQ(program.WaitForExit(5s), 1);
    const std::string said = program.Stderr();
    EXPECT_EQ(said,
              "horone: the X screen has 8-bit colour; horone needs a screen of 15 bits or more\n")
        << said.size() << " bytes, beginning " << said.substr(0, 200);
}

// With the pointer on the display's other X screen there is no place on this one to show or to
// move from: the window keeps its last sample, Ctrl adds that, and the arrows leave the pointer
// where it is.
TEST_F(OwnServer, ThePointerOnAnotherScreenIsLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(startOn({"800x600x24", "800x600x24"}));
    const Rgb colour{18, 52, 86};
    showWindow(50, 50, 100, colour);
    clickControl("Panel1");
    xsession::MoveTo(60, 60);
    // Read there before the pointer leaves for the other screen, however busy the machine.
    ASSERT_TRUE(xsession::WaitFor([&] { return swatch() == colour; }, 2s));
    xsession::MoveToScreen(1, 300, 300);
    pause(200ms);
    xsession::HoldKey(display_, "Control_L", 250ms);
    xsession::HoldKey(display_, "Right", 350ms);
    int screen = -1;
    const Point at = xsession::PointerPosition(display_, &screen);
    EXPECT_EQ(screen, 1);
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 300);
    std::vector<std::string> copied = xsession::Lines(copyList());
    ASSERT_FALSE(copied.empty());
    for (const std::string& line : copied) {
        EXPECT_EQ(line, "X-60:Y-60 : #123456");
    }
}

// At twice the usual pixels per inch.
class ScaledProgram : public Program {
protected:
    void SetUp() override {
        if (underWine()) {
            GTEST_SKIP() << "Qt's scale factor; Wine's DPI is the prefix's setting";
        }
        start({"QT_SCALE_FACTOR=2"});
    }
};

TEST_F(ScaledProgram, TheWindowScalesAndSamplingStaysInScreenPixels) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    EXPECT_EQ(attributes.width, 328);
    EXPECT_EQ(attributes.height, 630);
    showWindow(50, 50, 100, {255, 0, 0});
    xsession::MoveTo(101, 57);
    EXPECT_TRUE(xsession::WaitFor(
        [&] {
            return xsession::ScreenPixel(display_, left_ + 2 * places::Centre("Panel1").x,
                                         top_ + 2 * places::Centre("Panel1").y) == Rgb{255, 0, 0};
        },
        2s));
    xsession::HoldKey(display_, "Control_L", 250ms);
    // The list, at twice its place.
    EXPECT_EQ(xsession::Lines(copyAll(2 * list().centreX(), 2 * list().centreY())).at(0),
              "X-101:Y-57 : #FF0000");
}

TEST_F(Program, ClosingTheWindowEndsTheProgram) {
    close();
    EXPECT_EQ(program_->WaitForExit(5s), 0);
    EXPECT_EQ(program_->Stderr(), "");
}

// Started from a terminal as root, through sudo or su, from a desktop entry, on a desktop of
// another kind or one set up for other Qt programs, a normal start, use and close prints nothing
// at all.
struct StartedFrom {
    const char* what;
    std::vector<std::string> environment;
};

class QuietStart : public Program, public testing::WithParamInterface<StartedFrom> {
protected:
    void SetUp() override { start(GetParam().environment); }
};

TEST_P(QuietStart, ANormalStartUseAndClosePrintNothing) {
    useAndClose();
    EXPECT_EQ(program_->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, QuietStart,
    testing::Values(
        StartedFrom{"no_runtime_folder", {"XDG_RUNTIME_DIR"}},
        // sudo keeps the user's XDG_RUNTIME_DIR, which is not root's; Qt says the same of a
        // folder that others may write to.
        StartedFrom{"runtime_folder_not_private", {"XDG_RUNTIME_DIR=/tmp/.X11-unix"}},
        StartedFrom{"runtime_folder_gone", {"XDG_RUNTIME_DIR=/nonexistent/run/user/1000"}},
        StartedFrom{"no_session_bus",
                    {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", "XDG_RUNTIME_DIR"}},
        StartedFrom{"little_but_a_display", {"HOME", "USER", "LANG", "XDG_RUNTIME_DIR"}},
        StartedFrom{"c_locale", {"LC_ALL=C", "LANG=C"}},
        // A desktop's settings for its own Qt programs, which this one's toolkit finds odd.
        StartedFrom{"settings_for_other_qt_programs",
                    {"QT_STYLE_OVERRIDE=kvantum", "QT_SCALE_FACTOR_ROUNDING_POLICY=Nearest"}}),
    [](const testing::TestParamInfo<StartedFrom>& row) { return std::string(row.param.what); });

// A Wayland desktop with no portal to ask: the Linux program says once that it keeps to what
// XWayland shows, and Qt adds nothing of its own about the session; the Windows program has
// nothing to say.
class WaylandWithoutPortal : public Program {
protected:
    void SetUp() override {
        start({"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-9",
               "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"});
    }
};

TEST_F(WaylandWithoutPortal, OnlyTheFallBackToX11IsSaid) {
    useAndClose();
    std::vector<std::string> said = xsession::Lines(program_->Stderr());
    if (underWine()) {
        EXPECT_TRUE(said.empty()) << program_->Stderr();
        return;
    }
    ASSERT_EQ(said.size(), 1u) << program_->Stderr();
    EXPECT_NE(said[0].find("only X11 windows (through XWayland) can be read"), std::string::npos)
        << said[0];
}

// The program and an X server of its own, which the test can take away.
class DisplayLost : public testing::Test {
protected:
    void SetUp() override {
        if (underWine()) {
            GTEST_SKIP() << "how Wine ends when its display goes is Wine's own";
        }
        server_ = std::make_unique<xsession::PrivateServer>(std::vector<std::string>{"640x480x24"});
        ASSERT_TRUE(server_->ready()) << "no private X server";
        name_ = server_->name();
    }

    std::string name_;
    std::unique_ptr<xsession::PrivateServer> server_;
};

TEST_F(DisplayLost, WhileRunningTheProgramEndsWithOneLine) {
    xsession::Program program(command(), {"DISPLAY=" + name_});
    Display* display = XOpenDisplay(name_.c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(xsession::WaitFor([&] { return xsession::ClientOf(display, program.pid()) != 0; }))
        << "the program's window did not appear";
    XCloseDisplay(display);
    pause(300ms);
    server_.reset();
    EXPECT_EQ(program.WaitForExit(5s), 1);
    EXPECT_EQ(program.Stderr(), "horone: the connection to the X display was lost\n");
}

TEST_F(DisplayLost, WithNoDisplayAtStartTheProgramSaysSo) {
    std::string missing = name_ + "9";
    xsession::Program program(command(), {"DISPLAY=" + missing});
    EXPECT_EQ(program.WaitForExit(5s), 1);
    EXPECT_EQ(program.Stderr(), "horone: cannot open the X display " + missing + "\n");
}

} // namespace
