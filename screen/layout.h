// SPDX-License-Identifier: MIT
// Where the pointer is among the monitors that a screen-cast session shares, from their
// streams' cursor reports in whatever order they come, and which pixel of which frame a place of
// the desktop's layout is. Pure: reports and sizes in, places out; it knows nothing of PipeWire's
// threads or buffers.
#pragma once

#include "frame.h"
#include "screen.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace screen::cast {

// One monitor's stream as the portal described it: its PipeWire node, and its place and size
// in the desktop's layout.
struct Monitor {
    std::uint32_t node = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Larger than any monitor's side, in the layout or in a stream's frames.
inline constexpr int LargestSide = 16384;

// A pixel of one stream's frame.
struct FramePlace {
    std::size_t stream = 0;
    int x = 0;
    int y = 0;
    bool operator==(const FramePlace&) const = default;
};

// The pointer is on the monitor whose stream reported it there most recently, unless that
// stream has said since that it left: a report that the pointer is off a monitor never puts it
// on another one, and a stream's old report never beats a newer one of another stream.
class PointerReports {
public:
    explicit PointerReports(std::size_t streams) : streams_(streams) {}

    // A stream's report, with the size of its frames (0 while not known). The desktop reports
    // the pointer to every monitor that the pointer's image overlaps; a hotspot outside the
    // frame is on another monitor.
    void Add(std::size_t stream, const CursorReport& report, int frameWidth, int frameHeight);

    enum class Where {
        NotYet,   // no stream has reported the pointer yet
        Shared,   // on a shared monitor: Hotspot() says where
        Elsewhere // on no monitor that the session shares
    };
    Where Now() const;
    // The hotspot in the frame of the monitor that holds it; nothing unless Now() is Shared.
    std::optional<FramePlace> Hotspot() const;

private:
    struct Latest {
        bool reported = false;
        bool on = false;
        std::uint64_t onSince = 0; // when the newest report that it is on came
        int x = 0;
        int y = 0;
    };
    // The stream that reported the pointer on its monitor most recently.
    std::optional<std::size_t> newest() const;

    std::vector<Latest> streams_;
    std::uint64_t count_ = 0;
};

// From a frame's pixels to the layout's and back: a scaled monitor's frame may have more pixels
// than its size in the layout. A frame pixel is in the layout place that holds its top-left
// corner; a layout place maps to the first frame pixel it holds.
TPoint FrameToLayout(const Monitor& monitor, int frameWidth, int frameHeight, FramePlace place);
// The frame pixel of a layout point; nothing outside the monitor.
std::optional<FramePlace> LayoutToFrame(const Monitor& monitor, std::size_t stream, int frameWidth,
                                        int frameHeight, int x, int y);

} // namespace screen::cast
