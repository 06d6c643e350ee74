// SPDX-License-Identifier: MIT
// A person at the program's window, for the tests that drive the real program: starts it, finds
// its window and where it lies, clicks its controls, copies a text box's text through the
// clipboard, and reads what the program said. The hands that reach the screen are given: the X
// server's test extension here, a Wayland desktop's remote input in the Wayland tests.
#pragma once

#include <gtest/gtest.h>

#include "tools/xsession.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace driver {

// A person's hands at the screen, in the root window's places.
class Hands {
public:
    virtual ~Hands() = default;
    // Moves the pointer there and clicks the left button.
    virtual void Click(int x, int y) = 0;
    // A key by its X keysym, pressed or released.
    virtual void Key(std::uint32_t keysym, bool pressed) = 0;
};

// Through the X server's test extension.
class XTestHands final : public Hands {
public:
    explicit XTestHands(Display* display) : display_(display) {}
    void Click(int x, int y) override;
    void Key(std::uint32_t keysym, bool pressed) override;

private:
    Display* display_;
};

class ProgramWindow {
protected:
    ProgramWindow() = default;
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // The test's own connection to the X server that shows the window; fails the test where
    // there is none.
    void openDisplay();
    void useHands(std::unique_ptr<Hands> hands) { hands_ = std::move(hands); }
    Hands& hands() { return *hands_; }

    // Starts the program (its command and environment as xsession::Program takes them) and
    // waits for its window to be mapped; fails the test where none comes within the limit.
    void startProgram(const std::vector<std::string>& command,
                      const std::vector<std::string>& environment,
                      std::chrono::milliseconds within);
    // Where the window's client area is now, for the clicks into it.
    void locateWindow();
    // Ends the program, then the connection.
    void endProgram();
    void closeDisplay();

    // A point of the client area, clicked.
    void clickClient(int x, int y);
    // A control, at its centre.
    void clickControl(const char* name);
    // Ctrl with another key, as for Ctrl+A.
    void ctrlTap(std::uint32_t keysym);
    // Clicks into a text box at a point of the client area, selects all of it and copies it, as
    // a user would; what the copy put on the clipboard, or "" where nothing came in time.
    std::string copyAll(int x, int y, std::chrono::milliseconds within);
    std::string copyControl(const char* name, std::chrono::milliseconds within);

    std::vector<std::string> stderrLines() const;
    // What the program said, once it has said anything within the limit and a second later still
    // runs (the test fails where either is not so).
    std::vector<std::string> saidAndRuns(std::chrono::milliseconds within);

    Display* display_ = nullptr;
    std::unique_ptr<xsession::Program> program_;
    Window window_ = 0;
    int left_ = 0;
    int top_ = 0;

private:
    std::unique_ptr<Hands> hands_;
};

} // namespace driver
