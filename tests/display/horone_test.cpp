// SPDX-License-Identifier: MIT
// The real program under a window manager, used as a person would: windows of known colours
// under the pointer, keys pressed through XTEST, radio buttons and Clear clicked, and what the
// program shows read back from the clipboard and from the screen.
#include <gtest/gtest.h>

#include "tools/xsession.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using xsession::Point;
using xsession::Rgb;

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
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

class Program : public testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(const std::vector<std::string>& environment) {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "display tests need an X server in DISPLAY";
        root_ = DefaultRootWindow(display_);
        // Away from where the program's window opens, in the middle of the screen.
        xsession::MoveTo(20, 20);
        program_ = std::make_unique<xsession::Program>(command(), environment);
        // The first start in a fresh Wine prefix sets the prefix up and takes seconds.
        ASSERT_TRUE(xsession::WaitFor(
            [this] {
                window_ = xsession::ClientOf(display_, program_->pid());
                XWindowAttributes attributes{};
                return window_ != 0 && XGetWindowAttributes(display_, window_, &attributes) &&
                       attributes.map_state == IsViewable;
            },
            30s))
            << "the program's window did not appear";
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
        program_.reset();
        for (Window window : windows_) {
            XDestroyWindow(display_, window);
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    Window showWindow(int x, int y, unsigned size, Rgb colour, bool managed = false) {
        Window window = xsession::ShowColourWindow(display_, x, y, size, size, colour, managed);
        windows_.push_back(window);
        return window;
    }

    // A point of the program's client area, in root coordinates.
    void moveToClient(int x, int y) { xsession::MoveTo(left_ + x, top_ + y); }
    void clickClient(int x, int y) {
        moveToClient(x, y);
        xsession::Click();
        pause(100ms);
    }

    Point pointer() { return xsession::PointerPosition(display_); }

    // Clicks into a text control, selects all of it and copies it, as a user would.
    std::string copyAll(int x, int y) {
        clickClient(x, y);
        xsession::ClearClipboard(display_);
        xsession::CtrlTap(display_, "a");
        xsession::CtrlTap(display_, "c");
        return copied();
    }
    // What a copy put on the clipboard, once it is there.
    std::string copied() {
        std::string text;
        xsession::WaitFor(
            [&text] {
                text = xsession::Clipboard();
                return !text.empty();
            },
            2s);
        return text;
    }
    std::string copyList() { return copyAll(60, 230); }

    Rgb swatch() { return xsession::ScreenPixel(display_, left_ + 36, top_ + 39); }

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

    // A short press of a key, long enough to be seen, too short for a keyboard tick to count on.
    void tap(const char* keysym) {
        xsession::HoldKey(display_, keysym, 30ms);
        pause(30ms);
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    Window window_ = 0;
    int left_ = 0;
    int top_ = 0;
    std::unique_ptr<xsession::Program> program_;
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
        int radioX;
        int radioY;
        const char* line;
    };
    const Row rows[] = {
        {15, 180, "X-62:Y-84 : 49087"},
        {122, 180, "X-62:Y-84 : $00BFBF"},
        {72, 180, "X-62:Y-84 : #BFBF00"},
        {122, 161, "X-62:Y-84 : R-191 G-191 B-0"},
    };
    for (const Row& row : rows) {
        clickClient(row.radioX, row.radioY);
        clickClient(90, 162); // Clear
        xsession::MoveTo(62, 84);
        pause(150ms);
        xsession::HoldKey(display_, "Control_L", 350ms);
        std::vector<std::string> copied = lines(copyList());
        ASSERT_FALSE(copied.empty()) << row.line;
        // Lines made while Ctrl+A was held come after the selection and are not copied.
        for (const std::string& line : copied) {
            EXPECT_EQ(line, row.line);
        }
    }
}

TEST_F(Program, RightControlHeldAddsAboutTenLinesASecond) {
    showWindow(50, 50, 100, {18, 52, 86});
    clickClient(36, 39);
    xsession::MoveTo(70, 71);
    pause(150ms);
    xsession::HoldKey(display_, "Control_R", 1000ms);
    std::vector<std::string> copied = lines(copyList());
    EXPECT_GE(copied.size(), 7u);
    EXPECT_LE(copied.size(), 13u);
    for (const std::string& line : copied) {
        EXPECT_EQ(line, "X-70:Y-71 : #123456");
    }
}

TEST_F(Program, AnArrowHeldForASecondMovesThePointerAboutTenPixels) {
    clickClient(36, 39);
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
    EXPECT_EQ(at.x - after.x, at.y - after.y);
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
    EXPECT_EQ(copyAll(150, 138), "#DFDFDF");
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
    clickClient(60, 270);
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
    std::vector<std::string> copiedLines = lines(text);
    ASSERT_GE(copiedLines.size(), 2u) << text;
    EXPECT_EQ(copiedLines.front(), "X-60:Y-60 : #123456");
    EXPECT_EQ(copiedLines.back(), "X-70:Y-70 : #123456");
}

TEST_F(Program, PastingPutsTheTextWhereTheCaretIs) {
    showWindow(50, 50, 100, {18, 52, 86});
    captureAt(60, 60, 250ms);
    ASSERT_EQ(copyAll(150, 138), "#DFDFDF");
    // At the start of the second line, left of its first character.
    clickClient(9, 214);
    xsession::KeyDown(display_, "Control_L");
    pause(150ms);
    tap("v");
    pause(100ms);
    xsession::KeyUp(display_, "Control_L");
    std::vector<std::string> copied = lines(copyList());
    ASSERT_GE(copied.size(), 2u);
    EXPECT_EQ(copied[0], "X-60:Y-60 : #123456");
    EXPECT_EQ(copied[1], "#DFDFDFX-60:Y-60 : #123456");
}

TEST_F(Program, TheNewestLineStaysInViewWhileTheCaretIsAtTheEnd) {
    // Long lines, more than the list shows, then short ones: "X-1000:Y-1000 : R-255 G-255 B-255"
    // and "X-60:Y-60 : 1".
    showWindow(950, 950, 100, {255, 255, 255});
    showWindow(50, 50, 100, {1, 0, 0});
    clickClient(122, 161);
    captureAt(1000, 1000, 1200ms);
    clickClient(15, 180);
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
    clickClient(122, 161);
    clickClient(60, 270);
    for (const char* key : {"n", "o", "t", "e"}) {
        tap(key);
    }
    pause(150ms);
    std::vector<ListLine> typed = listLines(*shoot());
    ASSERT_EQ(typed.size(), 1u);
    captureAt(1000, 1000, 450ms);
    pause(100ms);
    std::vector<ListLine> shown = listLines(*shoot());
    ASSERT_GE(shown.size(), 3u);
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
    const auto captured = count(lines(copyList()));
    ASSERT_GE(captured, 2);
    // Ctrl+Z, again and again, faster than lines are added.
    xsession::KeyDown(display_, "Control_L");
    pause(150ms);
    for (int i = 0; i < 8; ++i) {
        xsession::HoldKey(display_, "z", 10ms);
        pause(15ms);
    }
    xsession::KeyUp(display_, "Control_L");
    std::vector<std::string> copied = lines(copyList());
    EXPECT_GE(count(copied), captured);
    for (const std::string& each : copied) {
        EXPECT_TRUE(each.starts_with("X-") && each.find(" : #") != std::string::npos) << each;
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
            return xsession::ScreenPixel(display_, left_ + 72, top_ + 78) == Rgb{255, 0, 0};
        },
        2s));
    xsession::HoldKey(display_, "Control_L", 250ms);
    // The list, at twice its place.
    EXPECT_EQ(lines(copyAll(120, 460)).at(0), "X-101:Y-57 : #FF0000");
}

TEST_F(Program, ClosingTheWindowEndsTheProgram) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window_;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &close);
    XSync(display_, False);
    EXPECT_EQ(program_->WaitForExit(5s), 0);
    EXPECT_EQ(program_->Stderr(), "");
}

// The program and an X server of its own, which the test can take away.
class DisplayLost : public testing::Test {
protected:
    void SetUp() override {
        if (underWine()) {
            GTEST_SKIP() << "how Wine ends when its display goes is Wine's own";
        }
        int number = 50;
        while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) {
            ++number;
        }
        // Built in two steps: GCC 12 warns wrongly about ":" + std::to_string(…).
        name_ = ":";
        name_ += std::to_string(number);
        server_ = std::make_unique<xsession::Program>(std::vector<std::string>{
            "Xvfb", name_, "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        ASSERT_TRUE(xsession::WaitFor([this] {
            Display* display = XOpenDisplay(name_.c_str());
            if (display != nullptr) {
                XCloseDisplay(display);
            }
            return display != nullptr;
        })) << "no private X server";
    }

    std::string name_;
    std::unique_ptr<xsession::Program> server_;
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
