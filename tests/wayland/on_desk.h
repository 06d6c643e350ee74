// SPDX-License-Identifier: MIT
// The program on a Wayland desktop, black-box, as each desktop's suites use it: the program runs
// as an X11 client of XWayland and reads the desktop through its portal; a desk (the desktop's
// own remote control) moves the pointer and presses the keys as a person would, and the
// program's lines come back through the clipboard. What differs between desktops (opening the
// desk, answering a dialog) stays in each desktop's suite.
#pragma once

#include <gtest/gtest.h>

#include "colour/colour.h"
#include "tools/desk.h"
#include "tools/program_window.h"
#include "tools/xsession.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <ios>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondesk {

using namespace std::chrono_literals;

void Pause(std::chrono::milliseconds time);

// The test window's stripes, each a quarter of the 1280-pixel monitor: orange, a dark blue,
// black, white.
inline constexpr TColor Orange = RgbColor(255, 128, 0);
inline constexpr TColor DarkBlue = RgbColor(18, 52, 86);
// The program's own face, where the list and the controls leave it.
inline constexpr TColor Olive = RgbColor(191, 191, 0);

// The radio buttons of the lines' forms, by their names in the form definition.
inline constexpr const char* DecimalForm = "RadioButton1";
inline constexpr const char* BgrForm = "RadioButton2";
inline constexpr const char* HtmlForm = "RadioButton3";
inline constexpr const char* RgbForm = "RadioButton4";

// A native test window of the tests' own (colours.py, checkers.py), on the session's Wayland.
xsession::Program* NativeWindow(const std::string& script,
                                const std::vector<std::string>& arguments = {});

// A desktop can leave a window's opening animation half drawn until something else changes; a
// pointer that moves a little near the place makes it draw again. True once the window shows.
bool ShownWithNudges(desk::Desk& desk, TPoint near, const std::function<bool()>& shown);

// A person's hands at a Wayland desktop, through the desk of the moment: a test may open its
// suite's desk anew.
class DeskHands final : public driver::Hands {
public:
    explicit DeskHands(std::function<desk::Desk&()> desk) : desk_(std::move(desk)) {}
    void Click(int x, int y) override { desk_().Click(x, y); }
    void Key(std::uint32_t keysym, bool pressed) override { desk_().Key(keysym, pressed); }

private:
    std::function<desk::Desk&()> desk_;
};

class OnDesk : public testing::Test, protected driver::ProgramWindow {
protected:
    // The suite's desk, once its setup has one; whether it has.
    virtual desk::Desk& desk() = 0;
    virtual bool hasDesk() const = 0;

    void SetUp() override;
    void TearDown() override;

    // Starts the program and waits for its window on XWayland.
    void start(const std::vector<std::string>& environment = {});

    void hold(std::uint32_t keysym, std::chrono::milliseconds time);
    // Clicks into the list, selects all of it and copies it.
    std::vector<std::string> copyList();
    // Points at a place and holds Ctrl there; the list's lines, copied.
    std::vector<std::string> captureAt(int x, int y, std::chrono::milliseconds time);

    // The program has said one line, containing each of the words, and a second later still
    // runs; the line, or "" where that is not so.
    std::string saidOnceAndRuns(const std::vector<std::string>& words);
    // The same for a sharing that ended for a reason that can pass, where a portal that keeps
    // grants may already have shared again: then a second line says so, and nothing more.
    std::string saidEndedAndRuns(const std::vector<std::string>& words);
    // The first line said, holding each of the words, where at most `further` lines follow it,
    // each saying that the program reads again; "" otherwise.
    std::string saidAndRuns(const std::vector<std::string>& words, std::size_t further);

    // The arrows held with the pointer at (400, 600); where the desk finds the pointer after.
    std::optional<TPoint> arrowsFrom400x600(const std::vector<std::uint32_t>& keys,
                                            std::chrono::milliseconds time);
    // The program reads the native window once the portal's streams run: waits until a capture
    // over it starts with the line given (X11 alone never sees the pointer there).
    bool readsWayland(const std::string& line);
    // Captures over each stripe in each form read the stripe's colour.
    void readsTheStripesInEveryForm();
    // The window stays above the native window once that has been clicked.
    void staysAboveAClickedNativeWindow();
    // Still a working window, which X11 reads where it can: over XWayland's windows, its own,
    // whose face is olive.
    void readsOwnWindowOverX11();
    // The user turns to the native window (clicked there), and a moment later back to the
    // program's.
    void turnAwayAndBack(TPoint away = {300, 900});

    // Where the desktop services' log stood when the test began.
    std::streamoff servicesLogFrom_ = 0;
    // Where the primary monitor's corner is in XWayland's screen, from which the program counts
    // its places: at the origin unless a test lays the monitors out otherwise.
    int primaryX_ = 0;
    int primaryY_ = 0;
};

// One desktop's suites: its desk and the native test window, shared by the suite's tests, and
// what the suite's setup found wrong, which each test fails on (googletest skips every test of a
// suite whose own setup fails, and ctest counts a skipped test as no fault).
template <class DeskType> class DeskSuite : public OnDesk {
protected:
    static void TearDownTestSuite() {
        delete stripes_;
        stripes_ = nullptr;
        delete desk_;
        desk_ = nullptr;
    }

    desk::Desk& desk() override { return *desk_; }
    bool hasDesk() const override { return desk_ != nullptr; }

    void SetUp() override {
        ASSERT_EQ(unready_, "");
        OnDesk::SetUp();
    }

    static inline std::string unready_;
    static inline DeskType* desk_ = nullptr;
    static inline xsession::Program* stripes_ = nullptr;
};

// The start of a line for a place: "X-12:Y-34 : ".
std::string Place(int x, int y);

} // namespace ondesk
