// SPDX-License-Identifier: MIT
#include "layout.h"

namespace screen::cast {
namespace {

// value × to / from, rounded down or up, for a value inside [0, from); unchanged while from is
// not known.
int rescale(int value, int from, int to, bool up = false) {
    if (from <= 0 || to <= 0 || from == to) {
        return value;
    }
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
    bool inside =
        frameWidth <= 0 || frameHeight <= 0 ||
        (report.x >= 0 && report.y >= 0 && report.x < frameWidth && report.y < frameHeight);
    latest.on = report.kind == CursorReport::Kind::On && inside;
    if (latest.on) {
        latest.onSince = ++count_;
        latest.x = report.x;
        latest.y = report.y;
    }
}

PointerReports::Where PointerReports::Now() const {
    bool any = false;
    const Latest* newest = nullptr;
    for (const Latest& latest : streams_) {
        any = any || latest.reported;
        if (latest.onSince > 0 && (newest == nullptr || latest.onSince > newest->onSince)) {
            newest = &latest;
        }
    }
    if (!any) {
        return Where::NotYet;
    }
    return newest != nullptr && newest->on ? Where::Shared : Where::Elsewhere;
}

std::optional<FramePlace> PointerReports::Hotspot() const {
    if (Now() != Where::Shared) {
        return std::nullopt;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < streams_.size(); ++i) {
        if (streams_[i].onSince > streams_[best].onSince) {
            best = i;
        }
    }
    return FramePlace{best, streams_[best].x, streams_[best].y};
}

TPoint FrameToLayout(const Monitor& monitor, int frameWidth, int frameHeight, FramePlace place) {
    return {monitor.x + rescale(place.x, frameWidth, monitor.width),
            monitor.y + rescale(place.y, frameHeight, monitor.height)};
}

std::optional<FramePlace> LayoutToFrame(const Monitor& monitor, std::size_t stream, int frameWidth,
                                        int frameHeight, int x, int y) {
    std::int64_t dx = std::int64_t{x} - monitor.x;
    std::int64_t dy = std::int64_t{y} - monitor.y;
    if (dx < 0 || dy < 0 || dx >= monitor.width || dy >= monitor.height) {
        return std::nullopt;
    }
    // Up: the first frame pixel that the layout place holds, where a fractional scale gives
    // places of two and of one frame pixel.
    return FramePlace{stream, rescale(static_cast<int>(dx), monitor.width, frameWidth, true),
                      rescale(static_cast<int>(dy), monitor.height, frameHeight, true)};
}

} // namespace screen::cast
