// SPDX-License-Identifier: MIT
// The program on a GNOME desktop on Wayland, black-box: it runs as an X11 client of XWayland,
// asks the desktop portal for the screen, and must then read a native Wayland window as it
// reads any on X11. The desk (mutter's own remote desktop) moves the pointer, presses the keys
// and answers the portal's dialog as a person would; the program's lines come back through the
// clipboard.
#include <gtest/gtest.h>

#include "colour/colour.h"
#include "tools/cast_producer.h"
#include "tools/gnome_desk.h"

// Xlib's macros after the headers that they would break.
#include "on_desk.h"
#include "tools/portal_bus.h"
#include "tools/xsession.h"

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ondesk;

class Wayland : public DeskSuite<gnome::Desk> {
protected:
    static void SetUpTestSuite() { unready_ = prepare(); }

    static bool shownWithNudges(TPoint near, const std::function<bool()>& shown) {
        return ShownWithNudges(*desk_, near, shown);
    }

    // The desk and the test window; why not, where they can't be had.
    static std::string prepare() {
        std::string error;
        desk_ = gnome::Desk::Open(&error).release();
        if (desk_ == nullptr) {
            return "the Wayland tests need a GNOME session: " + error;
        }
        // The desktop opens a window on the pointer's monitor: the primary one.
        desk_->MoveTo(100, 900);
        stripes_ = stripes({});
        bool shown = shownWithNudges({100, 900}, [] {
            return desk_->Pixel(160, 900) == Orange &&
                   desk_->Pixel(1120, 900) == RgbColor(255, 255, 255);
        });
        if (!shown) {
            desk_->Save("wayland-setup.png");
            return "the test window did not appear";
        }
        return "";
    }

    // The test window, maximised, or with a monitor's number full screen there.
    static xsession::Program* stripes(const std::vector<std::string>& arguments) {
        return NativeWindow(HORONE_STRIPES, arguments);
    }

    void answer(gnome::Answer how, gnome::Sharing sharing = gnome::Sharing::FirstMonitor) {
        std::string why;
        ASSERT_TRUE(desk_->AnswerPortalDialog(how, &why, sharing)) << why;
    }

    // The program reads the Wayland window once the portal's streams run: waits for that.
    bool readsWayland() { return OnDesk::readsWayland("X-200:Y-700 : #FF8000"); }

    // A new desk in the place of one whose streams ended with the desktop's.
    static void reopenDesk() {
        delete desk_;
        desk_ = nullptr;
        std::string why;
        xsession::WaitFor(
            [&why] {
                desk_ = gnome::Desk::Open(&why).release();
                return desk_ != nullptr;
            },
            10s);
        ASSERT_NE(desk_, nullptr) << why;
    }

    // After the line that the sharing was lost. Where the portal keeps grants and still runs
    // (xdg-desktop-portal 1.17 on), the program asks again by itself and the sharing comes back
    // with no dialog. Elsewhere nothing is asked until the user turns to the window again; then
    // the desktop asks, and the person answers. Either way no dialog comes unbidden, and the
    // program reads the native window exactly again (or as reads says) and says so in a second
    // line. How long that took goes in the test's record.
    void comesBackWhenAsked(gnome::Sharing sharing = gnome::Sharing::FirstMonitor,
                            const std::function<bool()>& reads = {}, TPoint away = {300, 900}) {
        auto since = std::chrono::steady_clock::now();
        bool byItself = xsession::WaitFor([this] { return stderrLines().size() >= 2; }, 3s);
        EXPECT_FALSE(gnome::Desk::PortalDialogShown())
            << "the desktop asked before the user turned to the window";
        if (!byItself) {
            turnAwayAndBack(away);
            answer(gnome::Answer::AllowWithPointer, sharing);
            since = std::chrono::steady_clock::now();
        }
        ASSERT_TRUE(reads ? reads() : readsWayland()) << program_->Stderr();
        const auto exact = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - since);
        RecordProperty("exact_again_ms", std::to_string(exact.count()));
        std::printf("exact again %lld ms after %s\n", static_cast<long long>(exact.count()),
                    byItself ? "the sharing came back by itself" : "the dialog's answer");
        std::vector<std::string> said = stderrLines();
        for (const std::string& line : said) {
            std::printf("said: %s\n", line.c_str());
        }
        ASSERT_EQ(said.size(), 2u) << program_->Stderr();
        EXPECT_NE(said[1].find("again"), std::string::npos) << said[1];
    }
};

TEST_F(Wayland, CapturesReadTheNativeWindowInEveryForm) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    staysAboveAClickedNativeWindow();
    readsTheStripesInEveryForm();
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
    saidOnceAndRuns({"refused", "X11"});
    readsOwnWindowOverX11();
}

TEST_F(Wayland, WithNoPortalToAskTheProgramSaysSoOnceAndKeepsRunning) {
    start({"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/horone-test-bus"});
    saidOnceAndRuns({"session bus", "X11"});
    readsOwnWindowOverX11();
}

TEST_F(Wayland, WhenSharingStopsTheProgramSaysSoOnceAndKeepsRunning) {
    using Service = gnome::Desk::PortalService;
    for (Service stopped : {Service::Portal, Service::Backend}) {
        SCOPED_TRACE(stopped == Service::Backend ? "the GNOME backend" : "the portal");
        start();
        answer(gnome::Answer::AllowWithPointer);
        ASSERT_TRUE(readsWayland()) << program_->Stderr();
        ASSERT_TRUE(desk_->EndPortalSharing(stopped));
        saidEndedAndRuns({"X11"});
        readsOwnWindowOverX11();
        // The bus starts the service again when the program asks again.
        comesBackWhenAsked();
    }
}

TEST_F(Wayland, WhenTheStreamsAreUnlinkedTheProgramSaysSoOnceAndKeepsRunning) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    // The streams stay connected but get no frames and no reports: without the session
    // manager that linked them, nothing comes, and nothing fails.
    ASSERT_TRUE(desk_->StopSessionManager());
    std::string said = saidEndedAndRuns({"stream", "X11"});
    ASSERT_TRUE(desk_->StartSessionManager());
    EXPECT_NE(said, "");
    readsOwnWindowOverX11();
    comesBackWhenAsked();
}

// PipeWire restarted with its session manager: every stream ends, the desk's own too.
TEST_F(Wayland, WhenPipeWireRestartsTheSharingComesBackWhenAsked) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    ASSERT_TRUE(readsWayland()) << program_->Stderr();
    std::string why;
    ASSERT_TRUE(gnome::Desk::RestartPipeWire(&why)) << why;
    saidEndedAndRuns({"PipeWire", "X11"});
    reopenDesk();
    readsOwnWindowOverX11();
    comesBackWhenAsked();
}

// Two monitors of the test's own, A at the layout's origin and B right of it, whose streams (a
// producer of the test's own on the session's PipeWire) a portal of the test's own hands over:
// the test decides what each stream reports, and in which order. The program's window and keys
// are mutter's as ever; only what it reads comes from these streams.
class WaylandOwnStreams : public Wayland {
protected:
    static constexpr int side = 640;
    static constexpr TColor colourA = RgbColor(200, 40, 30);
    static constexpr TColor colourB = RgbColor(30, 60, 220);

    // The streams, the portal with them, and the program reading them; false where any is
    // missing. The streams are on the session's PipeWire, or on a PipeWire of the test's own
    // (with its session manager, on a bus of its own) that the test can stop.
    bool startStreams(bool pixels = true, bool ownPipeWire = false,
                      cast_producer::Memory memory = cast_producer::Memory::Shared) {
        std::string error;
        std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pipewire-0";
        if (ownPipeWire) {
            char folder[] = "/tmp/horone-pipewire-XXXXXX";
            pipewireFolder_ = mkdtemp(folder);
            socket = pipewireFolder_ + "/pipewire-0";
            pipewireBus_ = std::make_unique<xsession::PortalBus>("");
            std::vector<std::string> environment{
                "XDG_RUNTIME_DIR=" + pipewireFolder_,
                "DBUS_SESSION_BUS_ADDRESS=" + pipewireBus_->address(), "PIPEWIRE_REMOTE"};
            pipewire_ = std::make_unique<xsession::Program>(std::vector<std::string>{"pipewire"},
                                                            environment);
            if (!xsession::WaitFor([&socket] { return access(socket.c_str(), F_OK) == 0; }, 5s)) {
                ADD_FAILURE() << "the test's PipeWire did not start: " << pipewire_->Stderr();
                return false;
            }
            sessionManager_ = std::make_unique<xsession::Program>(
                std::vector<std::string>{"wireplumber"}, environment);
        }
        for (TColor colour : {colourA, colourB}) {
            streams_.push_back(
                cast_producer::Producer::Open(cast_producer::PipeWireSocketAt(socket), side, side,
                                              colour, pixels, &error, memory));
            if (!streams_.back()) {
                ADD_FAILURE() << error;
                return false;
            }
        }
        std::string listed;
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            const cast_producer::Producer& stream = *streams_[i];
            if (!xsession::WaitFor(
                    [&stream] { return stream.Node() != cast_producer::Producer::NoNode; }, 5s)) {
                ADD_FAILURE() << "PipeWire gave the test's stream no node";
                return false;
            }
            listed += (i ? ";" : "") + std::to_string(stream.Node()) + "," +
                      std::to_string(static_cast<int>(i) * side) + ",0," + std::to_string(side) +
                      "," + std::to_string(side);
        }
        bus_ = std::make_unique<xsession::PortalBus>(
            "streams", std::vector<std::string>{"HORONE_FAKE_STREAMS=" + listed,
                                                "HORONE_FAKE_PIPEWIRE=" + socket});
        if (!bus_->ready()) {
            ADD_FAILURE() << "the test's portal did not start: " << bus_->asked();
            return false;
        }
        start({"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()});
        if (HasFatalFailure()) {
            return false;
        }
        // Live once a capture shows the first report.
        bool live = xsession::WaitFor(
            [this] {
                report(0, TPoint{5, 5});
                std::vector<std::string> lines = captureHere();
                return !lines.empty() && lines.back().starts_with("X-5:Y-5 ");
            },
            10s);
        EXPECT_TRUE(live) << program_->Stderr();
        return live;
    }

    // One buffer of a stream, with the pointer at a place of its frame or off it.
    void report(std::size_t stream, std::optional<TPoint> at) {
        streams_[stream]->Report(at);
        Pause(100ms);
    }

    // Ctrl held over the program's own window (where the real pointer is): the lines name what
    // the streams report.
    std::vector<std::string> captureHere() {
        clickControl("Button1");
        hold(XK_Control_R, 350ms);
        return copyList();
    }

    static std::string line(int x, int y, TColor colour) {
        return "X-" + std::to_string(x) + ":Y-" + std::to_string(y) + " : " + ColorBgrText(colour);
    }

    void TearDown() override {
        Wayland::TearDown();
        streams_.clear();
        sessionManager_.reset();
        pipewire_.reset();
        if (!pipewireFolder_.empty()) {
            std::filesystem::remove_all(pipewireFolder_);
        }
    }

    std::vector<std::unique_ptr<cast_producer::Producer>> streams_;
    std::unique_ptr<xsession::PortalBus> bus_;
    std::unique_ptr<xsession::PortalBus> pipewireBus_;
    std::unique_ptr<xsession::Program> pipewire_;
    std::unique_ptr<xsession::Program> sessionManager_;
    std::string pipewireFolder_;
};

constexpr std::size_t A = 0;
constexpr std::size_t B = 1;

struct Report {
    std::size_t stream;
    std::optional<TPoint> at;
};

struct ReportOrder {
    const char* what;
    std::vector<Report> reports;
    std::string line; // what every capture after them must read
};

TEST_F(WaylandOwnStreams, TheNewestReportOfAnyStreamPlacesThePointer) {
    ASSERT_TRUE(startStreams());
    clickControl(BgrForm);
    const TPoint outsideA{side + 60, 100};
    const ReportOrder orders[] = {
        {"one stream", {{A, TPoint{100, 100}}}, line(100, 100, colourA)},
        {"B newer than A",
         {{A, TPoint{100, 100}}, {B, TPoint{50, 60}}},
         line(side + 50, 60, colourB)},
        {"A newer than B, whose report stays on",
         {{B, TPoint{50, 60}}, {A, TPoint{120, 110}}},
         line(120, 110, colourA)},
        {"A off, then B on",
         {{A, TPoint{120, 110}}, {A, std::nullopt}, {B, TPoint{10, 20}}},
         line(side + 10, 20, colourB)},
        {"A off after B on",
         {{B, TPoint{10, 20}}, {A, std::nullopt}},
         line(side + 10, 20, colourB)},
        {"A on with a hotspot outside its frame",
         {{B, TPoint{10, 20}}, {A, outsideA}},
         line(side + 10, 20, colourB)},
        // Off every monitor: the last place read stays.
        {"B off after A off",
         {{B, TPoint{30, 40}}, {A, std::nullopt}, {B, std::nullopt}},
         line(side + 30, 40, colourB)},
    };
    for (const ReportOrder& order : orders) {
        for (const Report& r : order.reports) {
            report(r.stream, r.at);
        }
        std::vector<std::string> captured = captureHere();
        ASSERT_FALSE(captured.empty()) << order.what;
        for (const std::string& got : captured) {
            EXPECT_EQ(got, order.line) << order.what;
        }
    }
    // Said once, for the last order.
    std::vector<std::string> said = stderrLines();
    ASSERT_EQ(said.size(), 1u) << program_->Stderr();
    EXPECT_NE(said.front().find("not shared"), std::string::npos) << said.front();
}

TEST_F(WaylandOwnStreams, WhenPipeWireStopsTheProgramSaysSoOnceAndKeepsRunning) {
    ASSERT_TRUE(startStreams(true, true));
    pipewire_.reset();
    std::string said = saidOnceAndRuns({"PipeWire", "X11"});
    EXPECT_NE(said, "");
    readsOwnWindowOverX11();
}

TEST_F(WaylandOwnStreams, APointerWithNoPictureIsSaidOnce) {
    ASSERT_TRUE(startStreams(false));
    for (int i = 0; i < 5; ++i) {
        report(A, TPoint{200 + i, 100});
    }
    std::string said = saidOnceAndRuns({"no picture"});
    EXPECT_NE(said, "");
    // The places still come, the colours are none.
    std::vector<std::string> captured = captureHere();
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured.back(), "X-204:Y-100 : " + ColorHtmlText(screen::ClrInvalid));
}

// Desktops that hand their frames over as DMA-BUFs beside shared memory: the program takes
// those of the linear layout and reads its pixels from them, and takes shared memory where the
// layout is a GPU's own or the DMA-BUFs can't be mapped. Read the same in each.
struct MemoryCase {
    const char* what; // and the case's name
    cast_producer::Memory memory;
    bool dmabufs; // whether the frames come as DMA-BUFs once the colours are read
};

class WaylandStreamMemory : public WaylandOwnStreams,
                            public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(WaylandStreamMemory, TheProgramReadsTheFramesInTheMemoryItCanMap) {
    const MemoryCase& c = GetParam();
    ASSERT_TRUE(startStreams(true, false, c.memory));
    clickControl(BgrForm);
    std::vector<std::string> captured;
    bool read = xsession::WaitFor(
        [&] {
            report(B, TPoint{30, 40});
            captured = captureHere();
            return !captured.empty() && captured.back() == line(side + 30, 40, colourB);
        },
        10s);
    EXPECT_TRUE(read) << c.what << ": " << (captured.empty() ? "nothing" : captured.back()) << "\n"
                      << program_->Stderr();
    EXPECT_EQ(streams_[B]->SendsDmaBufs(), c.dmabufs) << c.what;
    report(A, TPoint{100, 100});
    captured = captureHere();
    ASSERT_FALSE(captured.empty()) << c.what;
    EXPECT_EQ(captured.back(), line(100, 100, colourA)) << c.what;
    EXPECT_EQ(streams_[A]->SendsDmaBufs(), c.dmabufs) << c.what;
    // Nothing to say of any.
    EXPECT_EQ(program_->Stderr(), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Memories, WaylandStreamMemory,
    ::testing::Values(MemoryCase{"LinearDmaBufs", cast_producer::Memory::LinearDmaBuf, true},
                      MemoryCase{"TiledDmaBufs", cast_producer::Memory::TiledDmaBuf, false},
                      MemoryCase{"UnmappableDmaBufs", cast_producer::Memory::UnmappableDmaBuf,
                                 false}),
    [](const ::testing::TestParamInfo<MemoryCase>& row) { return std::string(row.param.what); });

// Two monitors side by side, the second with stripes of its own: the pointer crosses between
// them, and the program must read each place on the monitor that holds it. ./test runs these in
// a GNOME session of two monitors; with one they are skipped.
class WaylandMonitors : public Wayland {
protected:
    static void SetUpTestSuite() {
        unready_ = prepare();
        if (!unready_.empty() || desk_->Monitors().size() < 2) {
            return;
        }
        const screen::cast::Monitor& second = desk_->Monitors()[1];
        second_ = stripes({"1"});
        if (!shownWithNudges({second.x + 100, second.y + 300}, [&second] {
                return desk_->Pixel(second.x + 10, second.y + 10) == green;
            })) {
            unready_ = "the second test window did not appear";
        }
    }

    static void TearDownTestSuite() {
        delete second_;
        second_ = nullptr;
        DeskSuite::TearDownTestSuite();
    }

    void SetUp() override {
        setUpMonitors();
        if (!IsSkipped() && !HasFatalFailure() && !desk_->Starved().empty()) {
            GTEST_SKIP() << desk_->Starved();
        }
    }

    void setUpMonitors() {
        Wayland::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        if (desk_->Monitors().size() < 2) {
            GTEST_SKIP() << "one monitor";
        }
        ASSERT_EQ(desk_->Monitors()[1].x, 1280) << "the second monitor right of the first";
    }

    // Shares the monitors as a person would, and has the lines written in the $BGR form, which
    // tells every stripe's colour from an unreadable pixel's.
    void startSharing(gnome::Sharing sharing) {
        start();
        answer(gnome::Answer::AllowWithPointer, sharing);
        ASSERT_TRUE(readsWayland()) << program_->Stderr();
        clickControl(BgrForm);
    }

    // A capture at a place of either monitor, as the desk sees it there.
    static std::string placeAndColour(int x, int y) {
        TColor colour = desk_->Pixel(x, y);
        EXPECT_NE(colour, screen::ClrInvalid) << x << "," << y;
        return Place(x, y) + ColorBgrText(colour);
    }
    static std::string htmlAt(int x, int y) {
        return Place(x, y) + ColorHtmlText(desk_->Pixel(x, y));
    }

    static constexpr TColor green = RgbColor(0, 255, 0);
    static xsession::Program* second_;
};

xsession::Program* WaylandMonitors::second_ = nullptr;

// On the second monitor: each stripe, its corners; on the first: three stripes, clear of the
// program's window.
const TPoint onSecond[] = {{1300, 100}, {1500, 300}, {1700, 500},
                           {1900, 50},  {1281, 599}, {2079, 0}};
const TPoint onFirst[] = {{100, 620}, {400, 650}, {1000, 300}};

TEST_F(WaylandMonitors, WithBothSharedEveryPlaceIsReadOnTheMonitorThatHoldsIt) {
    startSharing(gnome::Sharing::EveryMonitor);
    // Each capture starts from the program's window on the first monitor: two crossings each.
    for (std::size_t i = 0; i < std::size(onSecond); ++i) {
        for (TPoint at : {onSecond[i], onFirst[i % std::size(onFirst)]}) {
            std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
            ASSERT_FALSE(captured.empty()) << at.X << "," << at.Y;
            for (const std::string& line : captured) {
                EXPECT_EQ(line, placeAndColour(at.X, at.Y));
            }
        }
    }
    // Either side of the seam.
    for (TPoint at : {TPoint{1279, 200}, TPoint{1280, 200}}) {
        std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
        ASSERT_FALSE(captured.empty()) << at.X;
        for (const std::string& line : captured) {
            EXPECT_EQ(line, placeAndColour(at.X, at.Y));
        }
    }
    EXPECT_EQ(program_->Stderr(), "");
}

// The display settings make the second monitor the primary one, and then the first again:
// positions count from the new primary's corner within a tick or two, and nothing is said.
TEST_F(WaylandMonitors, ANewPrimaryMonitorIsFollowedQuietly) {
    startSharing(gnome::Sharing::EveryMonitor);
    for (std::size_t primary : {1u, 0u}) {
        const int originX = primary == 1 ? 1280 : 0;
        std::string why;
        ASSERT_TRUE(
            gnome::Desk::ApplyLayout({{0, 0, 0, primary == 0}, {1, 1280, 0, primary == 1}}, &why))
            << why;
        primaryX_ = originX;
        // Each place on either monitor, counted from the new primary's corner: a capture whose
        // every line names it (a capture that the pointer's move reaches late is taken again).
        for (TPoint at : {onFirst[primary], onSecond[primary], onFirst[2], onSecond[2 + primary]}) {
            const std::string wanted =
                Place(at.X - originX, at.Y) + ColorBgrText(desk_->Pixel(at.X, at.Y));
            std::vector<std::string> captured;
            EXPECT_TRUE(xsession::WaitFor(
                [&] {
                    captured = captureAt(at.X, at.Y, 350ms);
                    return !captured.empty() && std::ranges::all_of(captured, [&](auto& line) {
                        return line == wanted;
                    });
                },
                5s))
                << wanted << " is not " << (captured.empty() ? "" : captured.back());
        }
    }
    EXPECT_EQ(program_->Stderr(), "");
}

// The display settings swap the monitors' sides: mutter ends the streams, whose monitors have
// moved. Once the user turns to the window and shares them again, each place on either monitor
// reads exactly, counted from the primary monitor's new corner.
TEST_F(WaylandMonitors, AfterTheMonitorsSwapSidesTheSharingComesBackWhenAsked) {
    startSharing(gnome::Sharing::EveryMonitor);
    const int secondWidth = desk_->Monitors()[1].width;
    std::string why;
    ASSERT_TRUE(gnome::Desk::ApplyLayout({{0, secondWidth, 0, true}, {1, 0, 0, false}}, &why))
        << why;
    saidEndedAndRuns({"X11"});
    reopenDesk();
    // Wherever the test ends, the next test starts from the layout it expects.
    struct Restore {
        ~Restore() {
            std::string ignored;
            gnome::Desk::ApplyLayout({{0, 0, 0, true}, {1, 1280, 0, false}}, &ignored);
            reopenDesk();
        }
    } restore;
    ASSERT_EQ(desk_->Monitors()[0].x, secondWidth);
    // The program's window moved with the primary monitor, from whose corner it counts.
    locateWindow();
    ASSERT_GE(left_, secondWidth);
    primaryX_ = secondWidth;
    // On the first monitor, now right of the second, and on the second, left of the primary.
    const TPoint places[] = {
        {secondWidth + 100, 620}, {secondWidth + 1000, 300}, {20, 100}, {secondWidth - 1, 599}};
    auto exactAt = [&](TPoint at) {
        const std::string wanted =
            Place(at.X - secondWidth, at.Y) + ColorBgrText(desk_->Pixel(at.X, at.Y));
        std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
        return !captured.empty() &&
               std::ranges::all_of(captured, [&](auto& line) { return line == wanted; });
    };
    comesBackWhenAsked(gnome::Sharing::EveryMonitor,
                       [&] { return xsession::WaitFor([&] { return exactAt(places[0]); }, 15s); },
                       {secondWidth + 300, 900});
    if (HasFatalFailure()) {
        return;
    }
    for (TPoint at : places) {
        EXPECT_TRUE(exactAt(at)) << at.X << "," << at.Y;
    }
}

TEST_F(WaylandMonitors, WithOneSharedTheOtherIsNeverShownAndIsSaidOnce) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    // The dialog's first row, which it offers alone, is not always the primary monitor: the one
    // shared is the one that reads.
    std::optional<std::size_t> shared;
    ASSERT_TRUE(xsession::WaitFor(
        [&] {
            for (std::size_t m : {0u, 1u}) {
                TPoint at = m == 0 ? onFirst[0] : onSecond[0];
                std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
                if (!captured.empty() && captured.back() == htmlAt(at.X, at.Y)) {
                    shared = m;
                    return true;
                }
            }
            return false;
        },
        15s))
        << program_->Stderr();
    clickControl(BgrForm);
    const auto inShared = [&](const std::string& line) {
        int x = std::stoi(line.substr(2));
        return *shared == 0 ? x < 1280 : x >= 1280;
    };
    for (std::size_t i = 0; i < std::size(onSecond); ++i) {
        TPoint there = *shared == 0 ? onSecond[i] : onFirst[i % std::size(onFirst)];
        TPoint here = *shared == 0 ? onFirst[i % std::size(onFirst)] : onSecond[i];
        // The window keeps the last place that it could read, on the shared monitor.
        for (const std::string& line : captureAt(there.X, there.Y, 300ms)) {
            EXPECT_FALSE(line.starts_with(Place(there.X, there.Y))) << line;
            EXPECT_TRUE(inShared(line)) << line;
        }
        std::vector<std::string> captured = captureAt(here.X, here.Y, 350ms);
        ASSERT_FALSE(captured.empty());
        for (const std::string& line : captured) {
            EXPECT_EQ(line, placeAndColour(here.X, here.Y));
        }
    }
    // Beside the seam the pointer's image overlaps the shared monitor too.
    TPoint seam = *shared == 0 ? TPoint{1280, 200} : TPoint{1279, 200};
    for (const std::string& line : captureAt(seam.X, seam.Y, 300ms)) {
        EXPECT_TRUE(inShared(line)) << line;
    }
    std::vector<std::string> said = stderrLines();
    ASSERT_EQ(said.size(), 1u) << program_->Stderr();
    EXPECT_NE(said[0].find("not shared"), std::string::npos) << said[0];
    EXPECT_TRUE(program_->Running());
}

// Where the desktop sends no picture of some monitor in a stream that carries the pointer (the
// desk finds that so on mutter 48 with two monitors), the program can't read that monitor. What
// it shows must still be true: at each place, that place with its colour or with none (-1),
// never a colour from elsewhere; and what it says, the one line of why.
class WaylandMonitorsWithoutPictures : public WaylandMonitors {
protected:
    void SetUp() override {
        setUpMonitors();
        if (!IsSkipped() && !HasFatalFailure() && desk_->Starved().empty()) {
            GTEST_SKIP() << "mutter sends every monitor's picture here";
        }
    }
};

TEST_F(WaylandMonitorsWithoutPictures, EachPlaceShowsItsColourOrNoneAndWhyIsSaidOnce) {
    start();
    answer(gnome::Answer::AllowWithPointer, gnome::Sharing::EveryMonitor);
    clickControl(BgrForm);
    // Sharing runs once the program places the pointer from the streams on either monitor.
    for (TPoint at : {onSecond[1], onFirst[1]}) {
        ASSERT_TRUE(xsession::WaitFor(
            [&] {
                std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
                return !captured.empty() && captured.back().starts_with(Place(at.X, at.Y));
            },
            15s))
            << at.X << "," << at.Y << ": " << program_->Stderr();
    }
    const std::string none = ColorBgrText(screen::ClrInvalid);
    for (std::size_t i = 0; i < std::size(onSecond); ++i) {
        for (TPoint at : {onSecond[i], onFirst[i % std::size(onFirst)]}) {
            std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
            ASSERT_FALSE(captured.empty()) << at.X << "," << at.Y;
            for (const std::string& line : captured) {
                if (line != Place(at.X, at.Y) + none) {
                    EXPECT_EQ(line, placeAndColour(at.X, at.Y));
                }
            }
        }
    }
    std::vector<std::string> said = stderrLines();
    EXPECT_LE(said.size(), 1u) << program_->Stderr();
    for (const std::string& line : said) {
        EXPECT_NE(line.find("no picture"), std::string::npos) << line;
    }
    EXPECT_TRUE(program_->Running());
}

// A 2560 × 1600 monitor at scale 2 and 1.5, in either of mutter's layout modes, under a window
// whose every device pixel differs from its neighbours: each place must read the pixel under the
// pointer's hotspot, whichever of the frame pixels of a layout place that is. ./test runs these
// in a GNOME session of such a monitor, with the logical mode offered; elsewhere they are
// skipped.
struct Scaling {
    const char* name;
    double scale;
    bool logical;
};

class WaylandScaled : public Wayland, public testing::WithParamInterface<Scaling> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // Unscaled pixels to begin with: the checkerboard shows as it is drawn.
        double scale = gnome::Desk::ApplyScale(2, false, &error);
        std::string unopened;
        xsession::WaitFor(
            [&unopened] {
                desk_ = gnome::Desk::Open(&unopened).release();
                return desk_ != nullptr;
            },
            10s);
        if (desk_ == nullptr) {
            unready_ = "the Wayland tests need a GNOME session: " + unopened;
            return;
        }
        // A monitor of another size is not this session's: the tests are skipped.
        if (desk_->FrameWidth() != 2560) {
            return;
        }
        if (scale == 0) {
            unready_ = error;
            return;
        }
        checkers_ = NativeWindow(HORONE_CHECKERS);
        bool shown =
            shownWithNudges({100, 700}, [] { return desk_->FramePixel(0, 201, 200) == green; });
        if (!shown) {
            desk_->Save("wayland-scaled-setup.png");
            unready_ = "the checkerboard did not appear";
        }
    }

    static void TearDownTestSuite() {
        delete checkers_;
        checkers_ = nullptr;
        DeskSuite::TearDownTestSuite();
    }

    void SetUp() override {
        ASSERT_EQ(unready_, "");
        if (checkers_ == nullptr) {
            GTEST_SKIP() << "no 2560 x 1600 monitor";
        }
        rescale(GetParam());
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Wayland::SetUp();
    }

    // Sets the monitor's scale and layout mode, and opens a new desk, whose streams have the
    // monitor's new size, once mutter has settled on it and the checkerboard is drawn anew.
    // Skips the test where mutter offers no logical layout here.
    static void rescale(const Scaling& to) {
        std::string why;
        double scale = gnome::Desk::ApplyScale(to.scale, to.logical, &why);
        if (scale == 0 && to.logical) {
            GTEST_SKIP() << "mutter offers no logical layout here: " << why;
        }
        ASSERT_NE(scale, 0) << why;
        reopenDesk();
        if (HasFatalFailure()) {
            return;
        }
        const screen::cast::Monitor& monitor = desk_->Monitors().front();
        ASSERT_EQ(monitor.width, to.logical ? static_cast<int>(std::lround(2560 / scale)) : 2560);
        // Where the window's pixels are the device's, the four of a tile; where the desktop
        // scales them (1.5), only something.
        ASSERT_TRUE(xsession::WaitFor(
            [&to] {
                return to.scale == 2 ? desk_->FramePixel(0, 201, 201) == yellow
                                     : desk_->FramePixel(0, 201, 201) != -1;
            },
            10s));
    }

    // Where the program puts a frame pixel in the layout: the layout place that holds it.
    static std::string placeOf(int x, int y) {
        const screen::cast::Monitor& m = desk_->Monitors().front();
        return "X-" + std::to_string(x * m.width / desk_->FrameWidth()) + ":Y-" +
               std::to_string(y * m.height / desk_->FrameHeight()) + " : ";
    }

    // Points the hotspot at a frame pixel and holds Ctrl there; the list's lines, copied.
    std::vector<std::string> captureAtFramePixel(int x, int y) {
        clickControl("Button1");
        desk_->MoveToFramePixel(0, x, y);
        Pause(200ms);
        hold(XK_Control_R, 350ms);
        return copyList();
    }

    // Waits until a capture at the frame pixel reads it.
    bool readsFramePixel(int x, int y) {
        return xsession::WaitFor(
            [&] {
                std::vector<std::string> captured = captureAtFramePixel(x, y);
                return !captured.empty() &&
                       captured.back() == placeOf(x, y) + ColorBgrText(desk_->FramePixel(0, x, y));
            },
            10s);
    }

    static constexpr TColor green = RgbColor(0, 255, 0);
    static constexpr TColor yellow = RgbColor(255, 255, 0);
    static xsession::Program* checkers_;
};

xsession::Program* WaylandScaled::checkers_ = nullptr;

TEST_P(WaylandScaled, EachPlaceReadsThePixelUnderTheHotspot) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    // The $BGR form, which tells every colour here from an unreadable pixel's.
    clickControl(BgrForm);
    auto expected = [](int x, int y) {
        return placeOf(x, y) + ColorBgrText(desk_->FramePixel(0, x, y));
    };
    ASSERT_TRUE(readsFramePixel(401, 401)) << program_->Stderr();
    // Every corner of a two-by-two tile, in two places.
    for (TPoint at : {TPoint{400, 400}, TPoint{401, 400}, TPoint{400, 401}, TPoint{401, 401},
                      TPoint{2000, 1300}, TPoint{2001, 1300}, TPoint{2000, 1301},
                      TPoint{2001, 1301}, TPoint{1603, 203}}) {
        std::vector<std::string> captured = captureAtFramePixel(at.X, at.Y);
        ASSERT_FALSE(captured.empty()) << at.X << "," << at.Y;
        for (const std::string& line : captured) {
            EXPECT_EQ(line, expected(at.X, at.Y)) << at.X << "," << at.Y;
        }
    }
    EXPECT_EQ(program_->Stderr(), "");
}

// Another scale set in the logical layout mode while the monitor is shared: mutter ends every
// cast. Once the user turns to the window and shares the monitor again, the pixel under the
// hotspot reads exactly at the new scale.
TEST_P(WaylandScaled, AfterTheScaleChangesTheSharingComesBackWhenAsked) {
    start();
    answer(gnome::Answer::AllowWithPointer);
    clickControl(BgrForm);
    ASSERT_TRUE(readsFramePixel(401, 401)) << program_->Stderr();
    rescale({"", GetParam().logical && GetParam().scale == 2 ? 1.5 : 2.0, true});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    saidEndedAndRuns({"X11"});
    // The window moved with the new scale; the user turns to the checkerboard in the corner
    // farthest from it.
    locateWindow();
    const screen::cast::Monitor& monitor = desk_->Monitors().front();
    const TPoint away{left_ > monitor.width / 2 ? 50 : monitor.width - 50,
                      top_ > monitor.height / 2 ? 50 : monitor.height - 50};
    comesBackWhenAsked(
        gnome::Sharing::FirstMonitor, [&] { return readsFramePixel(1603, 203); }, away);
}

const Scaling scalings[] = {
    {"PhysicalLayoutScale2", 2.0, false},
    {"LogicalLayoutScale2", 2.0, true},
    {"LogicalLayoutScale1_5", 1.5, true},
};
INSTANTIATE_TEST_SUITE_P(Scalings, WaylandScaled, testing::ValuesIn(scalings),
                         [](const testing::TestParamInfo<Scaling>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
