// SPDX-License-Identifier: MIT
// The screen-cast streams of a desktop portal session, one per monitor, read on PipeWire's own
// thread. The services' tick asks for the pointer and for one pixel under a short lock; it never
// waits for a frame.
#pragma once

#include "colour/colour.h"
#include "layout.h"
#include "screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace screen::cast {

class Capture {
public:
    // Why, in a few words; called on PipeWire's thread, never once the capture is being
    // destroyed.
    using Said = std::function<void(const std::string& why)>;

    // Connects to the PipeWire remote that fd opens (and takes the fd) and starts one stream per
    // monitor; nullptr, with error set, when PipeWire can't be reached. ended is called once,
    // when the streams stop for good: they fail, end, are unlinked for seconds, or PipeWire
    // stops answering. noted is called once for a fault that they live on with: a desktop that
    // reports the pointer but sends no frame.
    static std::unique_ptr<Capture> Open(int fd, const std::vector<Monitor>& monitors, Said ended,
                                         Said noted, std::string* error);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Where the streams' newest cursor reports put the pointer; at is set to its place in the
    // layout while it is on a shared monitor.
    PointerReports::Where Pointer(TPoint* at) const;
    // The colour at a point of the layout, from the newest frame of the monitor that holds it;
    // ClrInvalid outside every monitor and before that monitor's first frame. At the pointer's
    // own place it is the pixel under the pointer's hotspot, which on a scaled monitor is one of
    // several frame pixels in that place.
    TColor Pixel(int x, int y) const;

    // One monitor's frames in their own pixels, for a caller that places the pointer by them:
    // their size (0 × 0 before it is known), and one pixel of the newest.
    std::pair<int, int> FrameSize(std::size_t monitor) const;
    TColor MonitorPixel(std::size_t monitor, int x, int y) const;

    struct Streams;

private:
    Capture() = default;
    std::unique_ptr<Streams> streams_;
};

} // namespace screen::cast
