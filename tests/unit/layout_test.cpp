// SPDX-License-Identifier: MIT
// Where the pointer is among several shared monitors whatever order their streams' reports come
// in, and how a scaled monitor's frame pixels and layout places map onto each other.
#include "screen/layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using screen::cast::CursorReport;
using screen::cast::FramePlace;
using screen::cast::FrameToLayout;
using screen::cast::LayoutToFrame;
using screen::cast::Monitor;
using screen::cast::PointerReports;
using Where = PointerReports::Where;

// Stream indexes as PointerReports::Add takes them. The table test's tracker is made for two
// streams, so A and B are the whole of its range.
constexpr std::size_t A = 0;
constexpr std::size_t B = 1;
constexpr int side = 100; // each stream's frames are side × side

// One step of a row: a report and the stream it came on. Off and None events leave x and y at 0,
// since they carry no place.
struct Event {
    std::size_t stream;
    CursorReport::Kind kind;
    int x = 0;
    int y = 0;
};

Event on(std::size_t stream, int x, int y) {
    return {stream, CursorReport::Kind::On, x, y};
}
Event off(std::size_t stream) {
    return {stream, CursorReport::Kind::Off};
}
Event none(std::size_t stream) {
    return {stream, CursorReport::Kind::None};
}

// Each row replays its events in order and then asks once where the pointer is, so only the final
// state is checked. The order in a row is the order of arrival: swapping two On events changes the
// expected winner, as the second and third monitor rows show.
TEST(PointerReports, TheNewestReportOfAnyStreamPlacesThePointer) {
    struct Row {
        const char* what;
        std::vector<Event> events;
        Where where;
        // Set in just those rows whose where is Shared; the hotspot is empty both before any
        // report and when the pointer is elsewhere.
        std::optional<FramePlace> hotspot;
    };
    // A place counts only inside the frame, 0 to 99 on each axis here. In the seam rows B's -3 is
    // outside, so A's older 97 still stands; later A's 103 is outside, so B's 3 holds the pointer.
    // With no other stream holding it, x = 100 alone gives Elsewhere.
    const Row rows[] = {
        {"before any report", {}, Where::NotYet, std::nullopt},
        {"a buffer without cursor metadata is no report", {none(A)}, Where::NotYet, std::nullopt},
        {"one monitor", {on(A, 10, 20)}, Where::Shared, FramePlace{A, 10, 20}},
        {"the second stream's newer report wins",
         {on(A, 10, 20), on(B, 30, 40)},
         Where::Shared,
         FramePlace{B, 30, 40}},
        {"and so does the first stream's",
         {on(B, 30, 40), on(A, 10, 20)},
         Where::Shared,
         FramePlace{A, 10, 20}},
        {"a late word that the pointer left the other monitor",
         {on(B, 30, 40), on(A, 10, 20), off(B)},
         Where::Shared,
         FramePlace{A, 10, 20}},
        {"the word that it left, then the arrival",
         {on(B, 30, 40), off(B), on(A, 10, 20)},
         Where::Shared,
         FramePlace{A, 10, 20}},
        {"a stream's old report never comes back when the newer one's stream says the pointer "
         "left",
         {on(B, 30, 40), on(A, 10, 20), off(A)},
         Where::Elsewhere,
         std::nullopt},
        {"a report that the pointer left puts it on no other monitor",
         {on(A, 10, 20), on(B, 30, 40), off(B)},
         Where::Elsewhere,
         std::nullopt},
        {"the pointer first seen off every shared monitor",
         {off(A), off(B)},
         Where::Elsewhere,
         std::nullopt},
        {"a buffer without metadata changes nothing",
         {on(A, 10, 20), none(A), none(B)},
         Where::Shared,
         FramePlace{A, 10, 20}},
        {"the image overlaps a monitor whose frame does not hold the hotspot",
         {on(A, 97, 50), on(B, -3, 50)},
         Where::Shared,
         FramePlace{A, 97, 50}},
        {"past the seam the other monitor holds it",
         {on(A, 97, 50), on(B, 3, 50), on(A, 103, 50)},
         Where::Shared,
         FramePlace{B, 3, 50}},
        {"at the seam of a monitor that is not shared",
         {on(A, 99, 50), on(A, side, 50)},
         Where::Elsewhere,
         std::nullopt},
        {"above the frame", {on(A, 10, -1)}, Where::Elsewhere, std::nullopt},
        {"back on the first after a stale report of the second",
         {on(A, 10, 20), on(B, 30, 40), on(A, 11, 20)},
         Where::Shared,
         FramePlace{A, 11, 20}},
    };
    for (const Row& row : rows) {
        // A new tracker for every row, since reports build on earlier ones and would leak into the
        // next row.
        PointerReports reports(2);
        for (const Event& event : row.events) {
            // The frame size goes in with each report, and it is what decides whether the hotspot
            // lies within the frame.
            reports.Add(event.stream, {event.kind, event.x, event.y}, side, side);
        }
        EXPECT_EQ(reports.Now(), row.where) << row.what;
        EXPECT_EQ(reports.Hotspot(), row.hotspot) << row.what;
    }
}

// With a size of 0 × 0 there are no bounds to test against, so (500, 600) is kept as it came
// instead of counting as outside.
TEST(PointerReports, AFrameOfUnknownSizeKeepsItsReport) {
    PointerReports reports(1);
    reports.Add(A, {CursorReport::Kind::On, 500, 600}, 0, 0);
    EXPECT_EQ(reports.Hotspot(), (FramePlace{A, 500, 600}));
    // A stream the session does not have is ignored.
    reports.Add(7, {CursorReport::Kind::Off, 0, 0}, side, side);
    // Had the Off for stream 7 been taken as news about the pointer, this would be Elsewhere; it
    // must still be the place that A reported.
    EXPECT_EQ(reports.Now(), Where::Shared);
}

// Frame to layout scales by layout size over frame size, rounds down and then adds the monitor's
// origin. At scale 2, frame x 201 is 201 × 1280 / 2560 = 100 after rounding, and 1280 + 100 =
// 1380. At scale 1.5, 301 gives 200 and so 1480.
TEST(Layout, ScaledFramesMapOntoTheLayout) {
    struct Row {
        const char* what;
        // The second and third values are the monitor's origin in the layout, which may be
        // negative, and the last two its size there. The frame's size is given apart from it, and
        // the scale is the ratio of the two.
        Monitor monitor;
        int frameWidth;
        int frameHeight;
        FramePlace frame;
        TPoint layout;
    };
    // The second monitor right of a 1280-wide first, 1280 × 800 in the layout.
    const Row rows[] = {
        {"unscaled", {0, 1280, 0, 1280, 800}, 1280, 800, {0, 201, 401}, {1481, 401}},
        {"scale 2, odd frame pixel",
         {0, 1280, 0, 1280, 800},
         2560,
         1600,
         {0, 201, 401},
         {1380, 200}},
        {"scale 2, even frame pixel",
         {0, 1280, 0, 1280, 800},
         2560,
         1600,
         {0, 200, 400},
         {1380, 200}},
        {"scale 1.5", {0, 1280, 0, 1280, 800}, 1920, 1200, {0, 301, 2}, {1480, 1}},
        {"left of and above the primary",
         {0, -1280, -800, 1280, 800},
         2560,
         1600,
         {0, 2559, 1599},
         {-1, -1}},
    };
    // Lets one expectation compare both coordinates, and a failure print both.
    auto pair = [](TPoint p) {
        return std::pair(p.X, p.Y);
    };
    for (const Row& row : rows) {
        TPoint layout = FrameToLayout(row.monitor, row.frameWidth, row.frameHeight, row.frame);
        EXPECT_EQ(pair(layout), pair(row.layout)) << row.what;
        // Back to the frame: the top-left pixel of the layout place, which holds the frame pixel.
        std::optional<FramePlace> back = LayoutToFrame(row.monitor, 0, row.frameWidth,
                                                       row.frameHeight, row.layout.X, row.layout.Y);
        // An assertion, because the lines below dereference back; a failure here ends the test and
        // skips the rows after it.
        ASSERT_TRUE(back) << row.what;
        // The way back cannot promise the same frame pixel, since several share one layout place:
        // 201 goes to 1380, which comes back as 200. What must hold is that the returned pixel
        // maps to that same place.
        EXPECT_EQ(pair(FrameToLayout(row.monitor, row.frameWidth, row.frameHeight, *back)),
                  pair(row.layout))
            << row.what;
        // The returned pixel is the first of those sharing the place, so it never lies past the
        // one the row began with. At scale 1.5, layout y 1 must give 2: pixel 1 would round down
        // to 0.
        EXPECT_LE(back->x, row.frame.x) << row.what;
        EXPECT_LE(back->y, row.frame.y) << row.what;
    }
}

TEST(Layout, PlacesOutsideTheMonitorHaveNoFramePixel) {
    const Monitor monitor{0, 1280, 0, 1280, 800};
    struct Row {
        int x;
        int y;
    };
    // One step past each edge, then a point far off. The monitor covers x 1280 to 2559 and y 0 to
    // 799, so its right and bottom edges are exclusive.
    for (Row row : {Row{1279, 0}, Row{2560, 0}, Row{1280, -1}, Row{1280, 800}, Row{-5, -5}}) {
        EXPECT_FALSE(LayoutToFrame(monitor, 0, 2560, 1600, row.x, row.y)) << row.x << "," << row.y;
    }
    // The last layout place inside: (2559 - 1280) × 2 = 2558 and 799 × 2 = 1598, the top-left of
    // its four pixels. The stream number, 3, is handed through to the result.
    EXPECT_EQ(LayoutToFrame(monitor, 3, 2560, 1600, 2559, 799), (FramePlace{3, 2558, 1598}));
}

} // namespace
