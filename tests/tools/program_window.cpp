// SPDX-License-Identifier: MIT
#include "program_window.h"

#include "tools/form_places.h"

#include <X11/keysym.h>

#include <thread>

namespace driver {

using namespace std::chrono_literals;

// Turns points and control names into clicks and key taps at the screen, and reads the outcome
// back from the clipboard or the program's standard error. A test opens the display and gives the
// hands first, since startProgram searches on that connection and the clicks go through those
// hands. startProgram also stores the window's root position, which clickClient adds to each point
// it is given.
void XTestHands::Click(int x, int y) {
    xsession::MoveTo(x, y);
    xsession::Click();
}

void XTestHands::Key(std::uint32_t keysym, bool pressed) {
    const char* name = XKeysymToString(keysym);
    if (pressed) {
        xsession::KeyDown(display_, name);
    } else {
        xsession::KeyUp(display_, name);
    }
}

// The program ends while the connection is still open, the order startProgram's reset keeps too.
ProgramWindow::~ProgramWindow() {
    endProgram();
    closeDisplay();
}

void ProgramWindow::openDisplay() {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "these tests need an X server in DISPLAY";
}

void ProgramWindow::startProgram(const std::vector<std::string>& command,
                                 const std::vector<std::string>& environment,
                                 std::chrono::milliseconds within) {
    // A window going away while the new one is looked for would be an X error.
    program_.reset();
    program_ = std::make_unique<xsession::Program>(command, environment);
    window_ = xsession::MappedClientOf(display_, program_->pid(), within);
    ASSERT_NE(window_, 0u) << "the program's window did not appear";
    locateWindow();
}

void ProgramWindow::locateWindow() {
    Window child = 0;
    // Translates the client area's corner (0, 0) into root coordinates. The result is a snapshot:
    // after the window moves, clicks miss until this runs again.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &left_, &top_,
                          &child);
}

void ProgramWindow::endProgram() {
    program_.reset();
}

void ProgramWindow::closeDisplay() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

void ProgramWindow::clickClient(int x, int y) {
    hands_->Click(left_ + x, top_ + y);
    // The click is only sent, not answered, so the program gets a moment to act on it before the
    // next input.
    std::this_thread::sleep_for(100ms);
}

void ProgramWindow::clickControl(const char* name) {
    const places::Point at = places::Centre(name);
    clickClient(at.x, at.y);
}

// Ctrl goes down first and comes up last, so that both the press and the release of the other key
// happen with Ctrl held.
void ProgramWindow::ctrlTap(std::uint32_t keysym) {
    hands_->Key(XK_Control_L, true);
    hands_->Key(keysym, true);
    std::this_thread::sleep_for(10ms);
    hands_->Key(keysym, false);
    hands_->Key(XK_Control_L, false);
}

std::string ProgramWindow::copyAll(int x, int y, std::chrono::milliseconds within) {
    clickClient(x, y);
    // Emptied before the copy, so that an older text can't pass for the result.
    xsession::ClearClipboard(display_);
    ctrlTap(XK_a);
    ctrlTap(XK_c);
    return xsession::CopiedText(within);
}

std::string ProgramWindow::copyControl(const char* name, std::chrono::milliseconds within) {
    const places::Point at = places::Centre(name);
    return copyAll(at.x, at.y, within);
}

std::vector<std::string> ProgramWindow::stderrLines() const {
    return xsession::Lines(program_->Stderr());
}

std::vector<std::string> ProgramWindow::saidAndRuns(std::chrono::milliseconds within) {
    EXPECT_TRUE(xsession::WaitFor([this] { return !program_->Stderr().empty(); }, within))
        << "nothing said";
    // A program that prints a message and then dies would still be running right after its first
    // output; the pause lets that show.
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(program_->Running()) << program_->Stderr();
    return stderrLines();
}

} // namespace driver
