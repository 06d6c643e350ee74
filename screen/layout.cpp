// SPDX-License-Identifier: MIT
#include "layout.h"

#include <algorithm>

namespace screen::cast {
namespace {

// value × to / from, rounded down or up, for a value inside [0, from); unchanged while from is
// not known.
int rescale(int value, int from, int to, bool up = false) {
    if (from <= 0 || to <= 0 || from == to) {
        return value;
    }
    // The product is taken in 64 bits so that it can't overflow int. Adding from - 1 before the
    // division rounds up: 1 from 1536 to 1920 gives (1920 + 1535) / 1536 = 2, where rounding down
    // gives 1.
    return static_cast<int>((std::int64_t{value} * to + (up ? from - 1 : 0)) / from);
}

} // namespace

void PointerReports::Add(std::size_t stream, const CursorReport& report, int frameWidth,
                         int frameHeight) {
    if (stream >= streams_.size() || report.kind == CursorReport::Kind::None) {
        return;
    }
    Latest& latest = streams_[stream];
    latest.reported = true;
    // While either side of the frame is unknown, the hotspot can't be checked and counts as
    // inside.
    bool inside =
        frameWidth <= 0 || frameHeight <= 0 ||
        (report.x >= 0 && report.y >= 0 && report.x < frameWidth && report.y < frameHeight);
    latest.on = report.kind == CursorReport::Kind::On && inside;
    if (latest.on) {
        // Stamps start at 1, so 0 means never on. A report that it is off leaves the stamp alone:
        // with stream 0 stamped 1 and stream 1 stamped 2, stream 1 going off still leaves it the
        // newest, so stream 0's old place is not revived.
        latest.onSince = ++count_;
        latest.x = report.x;
        latest.y = report.y;
    }
}

std::optional<std::size_t> PointerReports::newest() const {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        // One counter stamps all streams, so two nonzero stamps never tie.
        if (streams_[i].onSince > 0 && (!found || streams_[i].onSince > streams_[*found].onSince)) {
            found = i;
        }
    }
    return found;
}

PointerReports::Where PointerReports::Now() const {
    if (std::ranges::none_of(streams_, &Latest::reported)) {
        return Where::NotYet;
    }
    std::optional<std::size_t> stream = newest();
    // With nothing but off reports so far, newest() is empty, which also means Elsewhere.
    return stream && streams_[*stream].on ? Where::Shared : Where::Elsewhere;
}

std::optional<FramePlace> PointerReports::Hotspot() const {
    std::optional<std::size_t> stream = newest();
    if (!stream || !streams_[*stream].on) {
        return std::nullopt;
    }
    return FramePlace{*stream, streams_[*stream].x, streams_[*stream].y};
}

TPoint FrameToLayout(const Monitor& monitor, int frameWidth, int frameHeight, FramePlace place) {
    return {monitor.x + rescale(place.x, frameWidth, monitor.width),
            monitor.y + rescale(place.y, frameHeight, monitor.height)};
}

std::optional<FramePlace> LayoutToFrame(const Monitor& monitor, std::size_t stream, int frameWidth,
                                        int frameHeight, int x, int y) {
    // Widened before subtracting, since x and monitor.x may lie far enough apart to overflow int.
    std::int64_t dx = std::int64_t{x} - monitor.x;
    std::int64_t dy = std::int64_t{y} - monitor.y;
    // Past this check both offsets fit in int, and a monitor of zero size holds no point.
    if (dx < 0 || dy < 0 || dx >= monitor.width || dy >= monitor.height) {
        return std::nullopt;
    }
    // Up: the first frame pixel that the layout place holds, where a fractional scale gives
    // places of two and of one frame pixel.
    return FramePlace{stream, rescale(static_cast<int>(dx), monitor.width, frameWidth, true),
                      rescale(static_cast<int>(dy), monitor.height, frameHeight, true)};
}

} // namespace screen::cast
