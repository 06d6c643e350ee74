// SPDX-License-Identifier: MIT
// The program on a GNOME desktop on Wayland, black-box: it runs as an X11 client of XWayland,
// asks the desktop portal for the screen, and must then read a native Wayland window as it
// reads any on X11. The desk (mutter's own remote desktop) moves the pointer, presses the keys
// and answers the portal's dialog as a person would; the program's lines come back through the
// clipboard.
#include <gtest/gtest.h>

#include "tools/gnome_desk.h"
#include "tools/xsession.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

// The test window's stripes, each a quarter of the 1280-pixel monitor.
constexpr TColor orange = RgbColor(255, 128, 0);

class Wayland : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        desk_ = gnome::Desk::Open(&error).release();
        ASSERT_NE(desk_, nullptr) << "the Wayland tests need a GNOME session: " << error;
        stripes_ =
            new xsession::Program({"/usr/bin/python3", HORONE_STRIPES},
                                  {"GDK_BACKEND=wayland", std::string("XDG_RUNTIME_DIR=") +
                                                              std::getenv("XDG_RUNTIME_DIR")});
        // Headless mutter can leave a window's opening animation half drawn until something
        // else changes; a pointer that moves a little makes it draw again.
        int nudge = 0;
        bool shown = gnome::Desk::WaitFor(
            [&nudge] {
                desk_->MoveTo(100 + ++nudge % 2, 900);
                return desk_->Pixel(160, 900) == orange &&
                       desk_->Pixel(1120, 900) == RgbColor(255, 255, 255);
            },
            20s);
        if (!shown) {
            desk_->Save("wayland-setup.png");
        }
        ASSERT_TRUE(shown) << "the test window did not appear";
    }

    static void TearDownTestSuite() {
        delete stripes_;
        stripes_ = nullptr;
        delete desk_;
        desk_ = nullptr;
    }

    void SetUp() override {
        if (desk_ == nullptr) {
            GTEST_SKIP() << "no GNOME session";
        }
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no XWayland display";
        // Away from where the program's window and the dialog open.
        desk_->MoveTo(100, 900);
    }

    void TearDown() override {
        program_.reset();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        // A dialog left open by a failed test would cover the next test's.
        if (HasFailure()) {
            desk_->Save(std::string("wayland-") +
                        testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        }
    }

    // Starts the program and waits for its window on XWayland.
    void start(const std::vector<std::string>& environment = {}) {
        program_ = std::make_unique<xsession::Program>(std::vector<std::string>{HORONE_PROGRAM},
                                                       environment);
        window_ = xsession::MappedClientOf(display_, program_->pid(), 20s);
        ASSERT_NE(window_, 0u) << "the program's window did not appear";
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &left_, &top_,
                              &child);
    }

    void answer(gnome::Answer how) {
        std::string why;
        ASSERT_TRUE(desk_->AnswerPortalDialog(how, &why)) << why;
    }

    void clickClient(int x, int y) {
        desk_->Click(left_ + x, top_ + y);
        pause(100ms);
    }

    void hold(std::uint32_t keysym, std::chrono::milliseconds time) {
        desk_->Key(keysym, true);
        pause(time);
        desk_->Key(keysym, false);
        pause(100ms);
    }

    // Clicks into the list, selects all of it and copies it.
    std::vector<std::string> copyList() {
        clickClient(60, 230);
        xsession::ClearClipboard(display_);
        desk_->Key(XK_Control_L, true);
        desk_->Tap(XK_a);
        desk_->Tap(XK_c);
        desk_->Key(XK_Control_L, false);
        std::string text;
        xsession::WaitFor(
            [&text] {
                text = xsession::Clipboard();
                return !text.empty();
            },
            3s);
        // Ctrl held for Ctrl+A may add a line of the list's own place before the selection.
        std::string ownPlace =
            "X-" + std::to_string(left_ + 60) + ":Y-" + std::to_string(top_ + 230) + " ";
        std::vector<std::string> result = xsession::Lines(text);
        std::erase_if(result, [&](const std::string& line) { return line.starts_with(ownPlace); });
        return result;
    }

    // Points at a place and holds Ctrl there; the list's lines, copied.
    std::vector<std::string> captureAt(int x, int y, std::chrono::milliseconds time) {
        clickClient(90, 162); // Clear, which also makes the window the active one
        desk_->MoveTo(x, y);
        pause(200ms);
        hold(XK_Control_R, time);
        return copyList();
    }

    std::vector<std::string> stderrLines() { return xsession::Lines(program_->Stderr()); }

    // The program has said one line, containing each of the words, and a second later still
    // runs; the line, or "" where that is not so.
    std::string saidOnceAndRuns(const std::vector<std::string>& words) {
        EXPECT_TRUE(xsession::WaitFor([this] { return !stderrLines().empty(); }, 5s));
        pause(1s);
        EXPECT_TRUE(program_->Running());
        std::vector<std::string> said = stderrLines();
        EXPECT_EQ(said.size(), 1u) << program_->Stderr();
        if (said.size() != 1) {
            return "";
        }
        for (const std::string& word : words) {
            EXPECT_NE(said[0].find(word), std::string::npos) << said[0];
        }
        return said[0];
    }

    // The arrows held with the pointer at (400, 600); where the desk finds the pointer after.
    std::optional<TPoint> arrowsFrom400x600(std::vector<std::uint32_t> keys,
                                            std::chrono::milliseconds time) {
        clickClient(36, 39);
        desk_->MoveTo(400, 600);
        pause(200ms);
        for (std::uint32_t key : keys) {
            hold(key, time);
        }
        pause(200ms);
        return desk_->Pointer();
    }

    // Still a working window, which X11 reads where it can: over XWayland's windows, its own,
    // whose face is olive.
    void readsOwnWindowOverX11() {
        std::vector<std::string> captured = captureAt(left_ + 90, top_ + 300, 350ms);
        ASSERT_FALSE(captured.empty());
        for (const std::string& line : captured) {
            EXPECT_EQ(line, "X-" + std::to_string(left_ + 90) + ":Y-" + std::to_string(top_ + 300) +
                                " : #BFBF00");
        }
    }

    // The program reads the Wayland window once the portal's streams run: waits for that.
    bool readsWayland() {
        return xsession::WaitFor(
            [this] {
                std::vector<std::string> captured = captureAt(200, 700, 150ms);
                return !captured.empty() && captured.front() == "X-200:Y-700 : #FF8000";
            },
            10s);
    }

    static gnome::Desk* desk_;
    static xsession::Program* stripes_;
    Display* display_ = nullptr;
    std::unique_ptr<xsession::Program> program_;
    Window window_ = 0;
    int left_ = 0;
    int top_ = 0;
};

gnome::Desk* Wayland::desk_ = nullptr;
xsession::Program* Wayland::stripes_ = nullptr;

TEST_F(Wayland, CapturesReadTheNativeWindowInEveryForm) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    // The window stays above the Wayland window that has just been clicked.
    desk_->Click(300, 900);
    pause(300ms);
    EXPECT_EQ(desk_->Pixel(left_ + 90, top_ + 300), RgbColor(191, 191, 0)) << "covered";
    struct Row {
        int radioX;
        int radioY;
        int x;
        const char* line;
    };
    const Row rows[] = {
        {15, 180, 400, "X-400:Y-620 : 5649426"},
        {122, 180, 400, "X-400:Y-620 : $563412"},
        {72, 180, 100, "X-100:Y-620 : #FF8000"},
        {122, 161, 900, "X-900:Y-620 : R-0 G-0 B-0"},
    };
    for (const Row& row : rows) {
        clickClient(row.radioX, row.radioY);
        std::vector<std::string> captured = captureAt(row.x, 620, 350ms);
        ASSERT_FALSE(captured.empty()) << row.line;
        for (const std::string& line : captured) {
            EXPECT_EQ(line, row.line);
        }
    }
    EXPECT_EQ(program_->Stderr(), "");
}

TEST_F(Wayland, RightControlHeldAddsAboutTenLinesASecond) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    std::vector<std::string> captured = captureAt(500, 640, 1000ms);
    EXPECT_GE(captured.size(), 7u);
    EXPECT_LE(captured.size(), 13u);
    for (const std::string& line : captured) {
        EXPECT_EQ(line, "X-500:Y-640 : #123456");
    }
}

TEST_F(Wayland, AnArrowHeldForASecondMovesThePointerAboutTenPixels) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    std::optional<TPoint> at = arrowsFrom400x600({XK_Right}, 1000ms);
    ASSERT_TRUE(at);
    EXPECT_GE(at->X, 407);
    EXPECT_LE(at->X, 413);
    EXPECT_EQ(at->Y, 600);
    EXPECT_EQ(program_->Stderr(), "");
}

TEST_F(Wayland, WithoutPermissionForThePointerTheArrowsSaySoOnce) {
    start();
    answer(gnome::Answer::AllowWithoutPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    std::optional<TPoint> at = arrowsFrom400x600({XK_Right, XK_Down}, 500ms);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->X, 400);
    EXPECT_EQ(at->Y, 600);
    saidOnceAndRuns({"arrow keys"});
}

TEST_F(Wayland, RefusedSharingSaysSoOnceAndTheProgramKeepsRunning) {
    start();
    answer(gnome::Answer::Cancel);
    saidOnceAndRuns({"not allowed", "X11"});
    readsOwnWindowOverX11();
}

TEST_F(Wayland, WithNoPortalToAskTheProgramSaysSoOnceAndKeepsRunning) {
    start({"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/horone-test-bus"});
    saidOnceAndRuns({"session bus", "X11"});
    readsOwnWindowOverX11();
}

TEST_F(Wayland, WhenSharingStopsTheProgramSaysSoOnceAndKeepsRunning) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    ASSERT_TRUE(desk_->EndPortalSharing());
    saidOnceAndRuns({"X11"});
    readsOwnWindowOverX11();
}

} // namespace
