// SPDX-License-Identifier: MIT
// The real program in a Wayland session whose desktop portal (a fake of the tests' own, on a
// private session bus) answers badly, and whose bus goes away: each time the program says one
// line of its own, keeps running, keeps reading the screen through X11, and leaves no thread or
// descriptor behind. The window is on the test's X server, as under XWayland.
#include <gtest/gtest.h>

#include "tools/form_places.h"
#include "tools/portal_bus.h"
#include "tools/program_window.h"
#include "tools/xsession.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

std::size_t entries(const std::string& folder) {
    std::size_t count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return count;
}

struct Footprint {
    std::size_t threads = 0;
    std::size_t descriptors = 0;
};

// The program as a person uses it, on the test's X server.
class Use : driver::ProgramWindow {
public:
    // Starts the program in a Wayland session on the bus, its window on the X server.
    void start(const xsession::PortalBus& bus) {
        openDisplay();
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        useHands(std::make_unique<driver::XTestHands>(display_));
        xsession::MoveTo(20, 20);
        startProgram({HORONE_PROGRAM},
                     {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "XDG_SESSION_TYPE=wayland",
                      "WAYLAND_DISPLAY"},
                     20s);
    }

    // The one line the program said, once it has said one and a second later still runs.
    std::string saidOnce(std::chrono::milliseconds within) {
        std::vector<std::string> lines = saidAndRuns(within);
        EXPECT_EQ(lines.size(), 1u) << program_->Stderr();
        return lines.empty() ? "" : lines.front();
    }

    // Still a working window: captures over the screen name where the pointer is.
    void readsThroughX11() {
        for (auto [x, y] : {std::pair{400, 500}, std::pair{431, 517}}) {
            xsession::MoveTo(x, y);
            pause(150ms);
            xsession::HoldKey(display_, "Control_R", 250ms);
            std::string place = "X-" + std::to_string(x) + ":Y-" + std::to_string(y) + " ";
            std::vector<std::string> lines = copyList();
            ASSERT_FALSE(lines.empty()) << place;
            EXPECT_EQ(lines.front().rfind(place, 0), 0u) << lines.front();
        }
    }

    std::vector<std::string> copyList() {
        std::string text = copyControl("Memo1", 2s);
        // Clear, for the next capture.
        clickControl("Button1");
        return xsession::Lines(text);
    }

    // The user turns to another window, and back to the program's.
    void turnAwayAndBack() {
        Window other =
            xsession::ShowColourWindow(display_, 600, 100, 200, 200, {10, 200, 10}, true);
        EXPECT_TRUE(
            xsession::WaitFor([&] { return xsession::ActiveWindow(display_) == other; }, 5s))
            << "the other window did not become active";
        // Long enough for the toolkit to see the window inactive, as a person's glance away is.
        pause(1s);
        clickControl("Panel1");
        EXPECT_TRUE(
            xsession::WaitFor([&] { return xsession::ActiveWindow(display_) != other; }, 5s))
            << "the program's window did not become active";
        XDestroyWindow(display_, other);
        XSync(display_, False);
    }

    Footprint footprint() const {
        std::string proc = "/proc/" + std::to_string(program_->pid());
        return {entries(proc + "/task"), entries(proc + "/fd")};
    }

    std::string said() const { return program_->Stderr(); }
};

struct BadAnswer {
    const char* name; // the fake portal's case, and the test's
    const char* said; // a part of the line the program must say
    // A fault that can pass: the session's thread stays, to ask again when the user next turns
    // to the window.
    bool asksAgain = false;
};

class PortalAnswers : public testing::TestWithParam<BadAnswer> {};

TEST_P(PortalAnswers, SayOneLineAndTheProgramReadsOnThroughX11) {
    xsession::PortalBus bus(GetParam().name);
    ASSERT_TRUE(bus.ready()) << bus.asked();
    // Beside it, the program where the portal is missing from the bus: the threads and
    // descriptors that every failure must come back to.
    xsession::PortalBus bare("");
    auto missing = std::make_unique<Use>();
    missing->start(bare);
    Use run;
    run.start(bus);
    missing->saidOnce(10s);
    Footprint before = missing->footprint();
    missing.reset();
    // The steps that show no dialog have ten seconds; the PipeWire watch, three more.
    std::string line = run.saidOnce(20s);
    EXPECT_EQ(line.rfind("horone: ", 0), 0u) << line;
    EXPECT_NE(line.find(GetParam().said), std::string::npos) << line;
    EXPECT_NE(line.find("X11"), std::string::npos) << line;
    run.readsThroughX11();
    Footprint after = run.footprint();
    EXPECT_EQ(after.threads, before.threads + (GetParam().asksAgain ? 1 : 0));
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_EQ(xsession::Lines(run.said()).size(), 1u) << run.said();
}

const BadAnswer badAnswers[] = {
    {"property-silent", "offers no screen sharing"},
    {"no-version", "offers no screen sharing"},
    {"property-types", "offers no screen sharing"},
    {"no-cursor-metadata", "does not report the pointer"},
    {"handle-not-path", "refused a screen-sharing session"},
    {"response-signature", "another shape"},
    {"no-response", "no answer within"},
    {"cancelled", "refused"},
    {"failed", "could not start"},
    {"no-streams", "shared no monitor"},
    {"malformed-streams", "shared no monitor"},
    {"absurd-sizes", "shared no monitor"},
    {"many-streams", "10000 screen streams"},
    {"gone-at-start", "portal went away", true},
    {"remote-devnull", "PipeWire", true},
    {"remote-closes", "PipeWire", true},
    {"remote-silent", "PipeWire does not answer", true},
    // Every answer on the path that the portal named, not the one the program's token gave: the
    // program gets as far as PipeWire.
    {"response-elsewhere", "PipeWire does not answer", true},
};
INSTANTIATE_TEST_SUITE_P(Cases, PortalAnswers, testing::ValuesIn(badAnswers),
                         [](const testing::TestParamInfo<BadAnswer>& row) {
                             std::string name = row.param.name;
                             std::erase(name, '-');
                             return name;
                         });

std::size_t times(const std::string& asked, const std::string& method) {
    std::vector<std::string> lines = xsession::Lines(asked);
    return static_cast<std::size_t>(std::ranges::count(lines, method));
}

// A sharing lost for a reason that can pass is asked for again when the user next turns to the
// window, never by itself; a refusal holds until the next start. Asking again says nothing more
// until the sharing is back, which this portal's PipeWire never lets it be.
TEST(Portal, ALostSharingIsAskedForAgainWhenTheWindowIsNextActivated) {
    struct Row {
        BadAnswer answer;
        // The portal that the bus starts in the place of one that died, or none.
        const char* successor = nullptr;
    };
    for (const Row& row : {Row{{"remote-closes", "PipeWire", true}},
                           // Its dialog open, the portal dies: the program must not go on
                           // waiting for that dialog's answer.
                           Row{{"gone-at-start", "portal went away", true}, "remote-closes"},
                           Row{{"cancelled", "refused"}}}) {
        SCOPED_TRACE(row.answer.name);
        xsession::PortalBus bus(row.answer.name);
        ASSERT_TRUE(bus.ready()) << bus.asked();
        Use run;
        run.start(bus);
        EXPECT_NE(run.saidOnce(20s).find(row.answer.said), std::string::npos);
        std::size_t asked = 1;
        if (row.successor != nullptr) {
            ASSERT_TRUE(bus.restart(row.successor)) << bus.asked();
            asked = 0;
        }
        pause(2s);
        EXPECT_EQ(times(bus.asked(), "CreateSession"), asked) << bus.asked();
        for (std::size_t turn = 1; turn <= 2; ++turn) {
            run.turnAwayAndBack();
            const std::size_t wanted = row.answer.asksAgain ? asked + turn : asked;
            EXPECT_TRUE(xsession::WaitFor(
                [&] { return times(bus.asked(), "CreateSession") == wanted; }, 5s))
                << bus.asked();
            pause(1s);
            EXPECT_EQ(times(bus.asked(), "CreateSession"), wanted) << bus.asked();
        }
        EXPECT_EQ(xsession::Lines(run.said()).size(), 1u) << run.said();
        run.readsThroughX11();
    }
}

// A portal that keeps grants brings a lost sharing back without its dialog: the program asks
// again by itself, with the token of the newest grant, after a second and then ever more rarely
// while the sharing can't come back. A portal that starts in its place knows no token of the one
// before: it is asked when the user next turns to the window, with none.
TEST(Portal, AGrantThatPersistsIsAskedForAgainByItself) {
    xsession::PortalBus bus("persists");
    ASSERT_TRUE(bus.ready()) << bus.asked();
    Use run;
    run.start(bus);
    EXPECT_NE(run.saidOnce(20s).find("PipeWire"), std::string::npos);
    auto persisted = [&bus] {
        std::vector<std::string> lines = xsession::Lines(bus.asked());
        std::erase_if(lines, [](const std::string& line) { return !line.starts_with("persist"); });
        return lines;
    };
    pause(10s);
    const std::size_t sessions = times(bus.asked(), "CreateSession");
    EXPECT_GE(sessions, 3u) << bus.asked();
    EXPECT_LE(sessions, 5u) << bus.asked();
    std::vector<std::string> asked = persisted();
    ASSERT_EQ(asked.size(), sessions) << bus.asked();
    EXPECT_EQ(asked[0], "persist_mode 1 restore_token ");
    for (std::size_t i = 1; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i], "persist_mode 1 restore_token token" + std::to_string(i));
    }
    ASSERT_TRUE(bus.restart("persists")) << bus.asked();
    pause(3s);
    EXPECT_EQ(times(bus.asked(), "CreateSession"), 0u) << bus.asked();
    run.turnAwayAndBack();
    EXPECT_TRUE(xsession::WaitFor([&] { return times(bus.asked(), "CreateSession") == 1; }, 5s))
        << bus.asked();
    EXPECT_TRUE(xsession::WaitFor([&] { return persisted().size() == 1; }, 5s)) << bus.asked();
    EXPECT_EQ(persisted().front(), "persist_mode 1 restore_token ");
    EXPECT_EQ(xsession::Lines(run.said()).size(), 1u) << run.said();
    run.readsThroughX11();
}

TEST(Portal, TheBusGoingAwayEndsOnlyTheSharing) {
    xsession::PortalBus bus("no-start-answer");
    ASSERT_TRUE(bus.ready()) << bus.asked();
    Use run;
    run.start(bus);
    // The dialog is up: the program waits for a person's answer, with no bound.
    ASSERT_TRUE(
        xsession::WaitFor([&bus] { return bus.asked().find("Start") != std::string::npos; }, 10s))
        << bus.asked();
    pause(500ms);
    EXPECT_EQ(run.said(), "");
    bus.end();
    std::string line = run.saidOnce(5s);
    EXPECT_NE(line.find("session bus"), std::string::npos) << line;
    run.readsThroughX11();
}

} // namespace
