// SPDX-License-Identifier: MIT
#include "on_desk.h"

#include "tools/form_places.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace ondesk {

void Pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

xsession::Program* NativeWindow(const std::string& script,
                                const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/python3", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The caller owns the returned object: DeskSuite keeps it in stripes_ and deletes it when the
    // suite ends. GDK_BACKEND=wayland keeps a GTK window off XWayland, so that it is a native one.
    return new xsession::Program(
        command,
        {"GDK_BACKEND=wayland", std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR")});
}

// Each poll moves the pointer before it looks: the remainder alternates 1, 0, 1, so near (100,
// 900) the pointer goes to 101, 100, 101. No two polls in a row ask for the same place, which
// would be no motion. False means that 20 seconds passed without the window.
bool ShownWithNudges(desk::Desk& desk, TPoint near, const std::function<bool()>& shown) {
    int nudge = 0;
    return xsession::WaitFor(
        [&] {
            desk.MoveTo(near.X + ++nudge % 2, near.Y);
            return shown();
        },
        20s);
}

std::string Place(int x, int y) {
    return "X-" + std::to_string(x) + ":Y-" + std::to_string(y) + " : ";
}

namespace {

// What the desktop's services (the portal and its backends, which the session's bus starts)
// write, where the test scripts keep it.
std::string servicesLog() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr ? std::string(runtime) + "/bus.log" : std::string();
}

} // namespace

void OnDesk::SetUp() {
    // Opened at its end, the log gives its present size, and TearDown prints only what was written
    // after that. Without a log the count starts at 0.
    std::ifstream log(servicesLog(), std::ios::ate);
    servicesLogFrom_ = log ? static_cast<std::streamoff>(log.tellg()) : 0;
    openDisplay();
    // A fatal assertion inside openDisplay leaves only that function, so the setup has to stop
    // here itself.
    ASSERT_FALSE(HasFatalFailure());
    useHands(std::make_unique<DeskHands>([this]() -> desk::Desk& { return desk(); }));
    // Away from where the program's window and any dialog open.
    desk().MoveTo(100, 900);
}

void OnDesk::TearDown() {
    endProgram();
    closeDisplay();
    // A suite whose desk could not open has no screen to save.
    if (HasFailure() && hasDesk()) {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string suite = test->test_suite_name();
        // An instantiated suite has a name like "Prefix/Suite", whose slash would make a directory
        // of the picture's file name.
        std::ranges::replace(suite, '/', '-');
        desk().Save(suite + "-" + test->name() + ".png");
    }
    // Why a desktop service failed the program is in its own words there.
    if (HasFailure()) {
        std::ifstream log(servicesLog());
        log.seekg(servicesLogFrom_);
        std::string line;
        while (std::getline(log, line)) {
            std::cout << "desktop service: " << line << '\n';
        }
    }
}

void OnDesk::start(const std::vector<std::string>& environment) {
    startProgram({HORONE_PROGRAM}, environment, 20s);
}

void OnDesk::hold(std::uint32_t keysym, std::chrono::milliseconds time) {
    desk().Key(keysym, true);
    Pause(time);
    desk().Key(keysym, false);
    // Keeps the release apart from whatever the test does next.
    Pause(100ms);
}

// The list's centre is counted from the window's corner; adding left_ and top_ gives the screen's
// place, and taking off the primary monitor's corner gives the place as the program writes it.
// With left_ 300, list.x 90 and primaryX_ 0, lines with X from 389 to 391 go if their Y is as
// near. Lines that don't parse stay, but a capture aimed at the list's own centre would be dropped
// too.
std::vector<std::string> OnDesk::copyList() {
    const places::Point list = places::Centre("Memo1");
    std::string text = copyAll(list.x, list.y, 3s);
    // Ctrl held for Ctrl+A may add a line of the list's own place before the selection: within
    // a pixel of it, as a monitor at a fractional scale rounds the place.
    const int ownX = left_ + list.x - primaryX_;
    const int ownY = top_ + list.y - primaryY_;
    std::vector<std::string> result = xsession::Lines(text);
    std::erase_if(result, [ownX, ownY](const std::string& line) {
        int x = 0;
        int y = 0;
        return std::sscanf(line.c_str(), "X-%d:Y-%d ", &x, &y) == 2 && std::abs(x - ownX) <= 1 &&
               std::abs(y - ownY) <= 1;
    });
    return result;
}

std::vector<std::string> OnDesk::captureAt(int x, int y, std::chrono::milliseconds time) {
    clickControl("Button1"); // Clear, which also makes the window the active one
    // The pointer moves only after the click, which took it to the button, and has time to arrive
    // before Ctrl goes down.
    desk().MoveTo(x, y);
    Pause(200ms);
    hold(XK_Control_R, time);
    return copyList();
}

std::string OnDesk::saidOnceAndRuns(const std::vector<std::string>& words) {
    return saidAndRuns(words, 0);
}

std::string OnDesk::saidEndedAndRuns(const std::vector<std::string>& words) {
    return saidAndRuns(words, 1);
}

// With `further` 0 one line is allowed, with 1 a second one that says "again". Silence passes the
// bound, so only the empty result tells the caller of it. A missing word fails the test, yet the
// line is still returned.
std::string OnDesk::saidAndRuns(const std::vector<std::string>& words, std::size_t further) {
    std::vector<std::string> said = ProgramWindow::saidAndRuns(8s);
    EXPECT_LE(said.size(), 1u + further) << program_->Stderr();
    if (said.empty() || said.size() > 1 + further) {
        return "";
    }
    for (const std::string& word : words) {
        EXPECT_NE(said[0].find(word), std::string::npos) << said[0];
    }
    for (std::size_t i = 1; i < said.size(); ++i) {
        EXPECT_NE(said[i].find("again"), std::string::npos) << said[i];
    }
    return said[0];
}

std::optional<TPoint> OnDesk::arrowsFrom400x600(const std::vector<std::uint32_t>& keys,
                                                std::chrono::milliseconds time) {
    clickControl("Panel1");
    desk().MoveTo(400, 600);
    Pause(200ms);
    // The keys are held one after another, never together, so their movements add up.
    for (std::uint32_t key : keys) {
        hold(key, time);
    }
    Pause(200ms);
    return desk().Pointer();
}

bool OnDesk::readsWayland(const std::string& line) {
    return xsession::WaitFor(
        [this, &line] {
            std::vector<std::string> captured = captureAt(200, 700, 150ms);
            // Only the start is compared, so a bare Place() accepts whatever colour follows it.
            return !captured.empty() && captured.front().starts_with(line);
        },
        10s);
}

void OnDesk::readsTheStripesInEveryForm() {
    struct Row {
        const char* form;
        int x;
        const char* line;
    };
    // Stripes are 320 pixels wide, so x 100 is orange, 400 dark blue and 900 black. Dark blue is
    // (18, 52, 86), and the decimal form puts red lowest: 86 * 65536 + 52 * 256 + 18 = 5649426, in
    // hexadecimal 563412.
    const Row rows[] = {
        {DecimalForm, 400, "X-400:Y-620 : 5649426"},
        {BgrForm, 400, "X-400:Y-620 : $563412"},
        {HtmlForm, 100, "X-100:Y-620 : #FF8000"},
        {RgbForm, 900, "X-900:Y-620 : R-0 G-0 B-0"},
    };
    for (const Row& row : rows) {
        clickControl(row.form);
        std::vector<std::string> captured = captureAt(row.x, 620, 350ms);
        // A loop over no lines would pass without comparing anything.
        ASSERT_FALSE(captured.empty()) << row.line;
        for (const std::string& line : captured) {
            EXPECT_EQ(line, row.line);
        }
    }
}

void OnDesk::staysAboveAClickedNativeWindow() {
    desk().Click(300, 900);
    Pause(300ms);
    // None of the native window's stripes is olive, so this colour can't come from them.
    EXPECT_EQ(desk().Pixel(left_ + 90, top_ + 300), Olive) << "covered";
}

void OnDesk::turnAwayAndBack(TPoint away) {
    desk().Click(away.X, away.Y);
    // Long enough for the toolkit to see its window inactive, as a person's glance away is.
    Pause(1s);
    clickControl("Panel1");
}

// The expected colour is written as #BFBF00, so the HTML form must be the one chosen when this is
// called.
void OnDesk::readsOwnWindowOverX11() {
    std::vector<std::string> captured = captureAt(left_ + 90, top_ + 300, 350ms);
    ASSERT_FALSE(captured.empty());
    for (const std::string& line : captured) {
        EXPECT_EQ(line, "X-" + std::to_string(left_ + 90) + ":Y-" + std::to_string(top_ + 300) +
                            " : " + ColorHtmlText(Olive));
    }
}

} // namespace ondesk
