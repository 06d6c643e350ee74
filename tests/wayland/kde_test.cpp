// SPDX-License-Identifier: MIT
// The program on a KDE Plasma desktop on Wayland, black-box: as on GNOME, it runs as an X11
// client of XWayland and reads the desktop through the portal, here KDE's, which asks nobody for
// a program that is not sandboxed: it grants every monitor and the pointer at once. The desk
// (KWin's fake input and scripting) moves the pointer and presses the keys; the program's lines
// come back through the clipboard. KWin's headless (virtual) backend may send screen-cast streams
// without a frame of pixels: where its own stream to the desk has none, the program must say
// once that colours can't be read and show none, and the colour test is skipped.
// Headless KWin 6 without OpenGL compositing casts nothing at all: then the program must say
// once that the desktop could not share, and only that case runs.
#include <gtest/gtest.h>

#include "colour/colour.h"
#include "tools/kde_desk.h"

// Xlib's macros after the headers that they would break.
#include "on_desk.h"
#include "tools/xsession.h"

#include <X11/keysym.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ondesk;

constexpr TColor white = RgbColor(255, 255, 255);
constexpr const char* noPicture = "no picture";

class Kde : public DeskSuite<kde::Desk> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        desk_ = kde::Desk::Open(&error).release();
        if (desk_ == nullptr) {
            unready_ = "the KDE tests need a KWin session: " + error;
            return;
        }
        desk_->MoveTo(100, 900);
        // Without sharing there is nothing native to read: the program's own window is enough.
        refused_ = desk_->CastRefused();
        if (!refused_.empty()) {
            return;
        }
        stripes_ = NativeWindow(HORONE_STRIPES);
        if (!ShownWithNudges(*desk_, {100, 900}, [] {
                return desk_->Pixel(160, 900) == Orange && desk_->Pixel(1120, 900) == white;
            })) {
            desk_->Save("kde-setup.png");
            unready_ = "the test window did not appear";
            return;
        }
        // The first frame of a stream that sends any comes with its start or its first change,
        // and the window's opening was one.
        frames_ = xsession::WaitFor([] { return desk_->StreamHasFrames(); }, 3s);
    }

    // Every test here reads through the portal's sharing, which KWin may refuse to all.
    void SetUp() override {
        if (!refused_.empty()) {
            GTEST_SKIP() << "KWin shares no screen here: " << refused_;
        }
        DeskSuite::SetUp();
    }

    // Whether KWin sends frames with pixels, as the desk's own stream has them.
    static bool framesCome() { return frames_; }

    void startReading() {
        start();
        ASSERT_TRUE(readsWayland(Place(200, 700))) << program_->Stderr();
    }

    // What the program said, less the line that a stream without pictures brings where KWin
    // sends none (that line has a test of its own).
    std::vector<std::string> saidBesidesNoPicture() {
        std::vector<std::string> said = stderrLines();
        if (!framesCome()) {
            std::erase_if(said, [](const std::string& line) {
                return line.find(noPicture) != std::string::npos;
            });
        }
        return said;
    }

    static inline bool frames_ = false;
    static inline std::string refused_;
};

// Where KWin refuses every screen cast, as headless KWin 6 does without OpenGL compositing.
class KdeWithoutSharing : public Kde {
protected:
    void SetUp() override {
        if (unready_.empty() && refused_.empty()) {
            GTEST_SKIP() << "KWin shares the screen here";
        }
        DeskSuite::SetUp();
    }
};

// Places over the native window: each stripe, its corners and the monitor's.
const TPoint places[] = {{100, 620}, {400, 650},   {700, 500}, {1000, 300},
                         {0, 0},     {1279, 1023}, {319, 800}, {320, 800}};

TEST_F(Kde, CapturesNameEveryPlaceAndTheWindowStaysAbove) {
    startReading();
    staysAboveAClickedNativeWindow();
    // Where KWin sends no picture the colour is none; it is never another one.
    const bool frames = framesCome();
    for (TPoint at : places) {
        std::vector<std::string> captured = captureAt(at.X, at.Y, 350ms);
        ASSERT_FALSE(captured.empty()) << at.X << "," << at.Y;
        TColor colour = frames ? desk_->Pixel(at.X, at.Y) : screen::ClrInvalid;
        for (const std::string& line : captured) {
            EXPECT_EQ(line, Place(at.X, at.Y) + ColorHtmlText(colour));
        }
    }
    EXPECT_EQ(saidBesidesNoPicture(), std::vector<std::string>{}) << program_->Stderr();
}

TEST_F(Kde, ColoursAreTheScreensInEveryForm) {
    if (!framesCome()) {
        GTEST_SKIP() << "KWin's streams send no frame with pixels here (its virtual backend "
                        "drives none for screen casts): no colour to compare";
    }
    startReading();
    readsTheStripesInEveryForm();
    EXPECT_EQ(program_->Stderr(), "");
}

TEST_F(Kde, AStreamWithNoPictureIsSaidOnceAndShowsNoColour) {
    if (framesCome()) {
        GTEST_SKIP() << "KWin's streams send frames here";
    }
    startReading();
    std::string said = saidOnceAndRuns({noPicture});
    EXPECT_NE(said, "");
    // Places still come; colours are none in every form, never one read elsewhere.
    struct Row {
        const char* form;
        std::string none;
    };
    const Row rows[] = {{DecimalForm, ColorDecimalText(screen::ClrInvalid)},
                        {BgrForm, ColorBgrText(screen::ClrInvalid)},
                        {HtmlForm, ColorHtmlText(screen::ClrInvalid)}};
    for (const Row& row : rows) {
        clickControl(row.form);
        std::vector<std::string> captured = captureAt(500, 640, 350ms);
        ASSERT_FALSE(captured.empty()) << row.none;
        for (const std::string& line : captured) {
            EXPECT_EQ(line, Place(500, 640) + row.none);
        }
    }
    EXPECT_EQ(stderrLines().size(), 1u) << program_->Stderr();
}

TEST_F(Kde, AnArrowMovesThePointerOnePixelAStepAboutTenASecond) {
    startReading();
    clickControl("Panel1");
    desk_->MoveTo(400, 600);
    // The desk sees the pointer there before the key goes down, so that the path starts there.
    ASSERT_TRUE(xsession::WaitFor(
        [this] {
            std::optional<TPoint> at = desk_->Pointer();
            return at && at->X == 400 && at->Y == 600;
        },
        2s));
    Pause(200ms);
    // Every place the pointer passes while Right is held is one pixel right of the one before.
    std::vector<TPoint> path{{400, 600}};
    desk_->Key(XK_Right, true);
    auto until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until) {
        if (std::optional<TPoint> at = desk_->Pointer();
            at && (path.empty() || at->X != path.back().X || at->Y != path.back().Y)) {
            path.push_back(*at);
        }
    }
    desk_->Key(XK_Right, false);
    Pause(100ms);
    // The first place and about ten steps.
    ASSERT_GE(path.size(), 6u);
    EXPECT_EQ(path.front().X, 400);
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(path[i].X, path[i - 1].X + 1) << "step " << i;
        EXPECT_EQ(path[i].Y, 600) << "step " << i;
    }
    hold(XK_Down, 500ms);
    Pause(200ms);
    std::optional<TPoint> at = desk_->Pointer();
    ASSERT_TRUE(at);
    EXPECT_GE(at->X, 407);
    EXPECT_LE(at->X, 413);
    EXPECT_GE(at->Y, 603);
    EXPECT_LE(at->Y, 607);
    // The window names the place that the desktop has.
    clickControl("Button1");
    desk_->MoveTo(at->X, at->Y);
    hold(XK_Control_R, 350ms);
    std::vector<std::string> captured = copyList();
    ASSERT_FALSE(captured.empty());
    EXPECT_TRUE(captured.back().starts_with(Place(at->X, at->Y))) << captured.back();
    EXPECT_EQ(saidBesidesNoPicture(), std::vector<std::string>{}) << program_->Stderr();
}

TEST_F(Kde, WhenSharingStopsTheProgramSaysSoOnceAndKeepsRunning) {
    using Service = kde::Desk::PortalService;
    for (Service stopped : {Service::Backend, Service::Portal}) {
        SCOPED_TRACE(stopped == Service::Backend ? "KDE's backend" : "the portal");
        startReading();
        ASSERT_TRUE(desk_->EndPortalSharing(stopped));
        EXPECT_TRUE(xsession::WaitFor([this] { return !saidBesidesNoPicture().empty(); }, 8s));
        Pause(1s);
        EXPECT_TRUE(program_->Running());
        std::vector<std::string> said = saidBesidesNoPicture();
        ASSERT_EQ(said.size(), 1u) << program_->Stderr();
        EXPECT_NE(said[0].find("X11"), std::string::npos) << said[0];
        readsOwnWindowOverX11();
        ASSERT_TRUE(desk_->StartPortalService(stopped));
        // Asked again once the user turns to the window, KDE's portal shares at once.
        Pause(1s);
        EXPECT_EQ(saidBesidesNoPicture().size(), 1u) << program_->Stderr();
        turnAwayAndBack();
        ASSERT_TRUE(readsWayland(Place(200, 700))) << program_->Stderr();
        said = saidBesidesNoPicture();
        ASSERT_EQ(said.size(), 2u) << program_->Stderr();
        EXPECT_NE(said[1].find("again"), std::string::npos) << said[1];
    }
}

// The portal's Start fails: the program says so once, never that the user refused, and reads
// X11 windows as XWayland shows them.
TEST_F(KdeWithoutSharing, TheProgramSaysOnceThatTheDesktopCouldNotShareAndReadsX11Windows) {
    start();
    saidOnceAndRuns({"could not start it", "X11"});
    readsOwnWindowOverX11();
}

} // namespace
