// SPDX-License-Identifier: MIT
// The screen services on Linux: X11's, or in a Wayland session the desktop portal's once the
// user has allowed it. The portal's coordinates are the desktop's layout, which XWayland's root
// window shares; both put the origin at the primary monitor.
#include "screen.h"

#include "portal.h"
#include "screen_x11.h"

#include <cstdint>
#include <optional>

namespace screen {
namespace {

// The portal is asked at the first use of the services, once; whether its streams serve them.
bool portalServes() {
    static const bool wanted = [] {
        if (portal::WaylandSession()) {
            portal::Start();
            return true;
        }
        return false;
    }();
    if (!wanted) {
        return false;
    }
    portal::LetEndedStreamsGo();
    return portal::Serving();
}

// The desktop layout's place of a point from the primary monitor's top-left corner, as both
// X11 and the portal count.
struct RootPlace {
    std::int64_t x;
    std::int64_t y;
};
RootPlace rootPlace(int x, int y) {
    TPoint origin = x11::Origin();
    return {std::int64_t{x} + origin.X, std::int64_t{y} + origin.Y};
}

} // namespace

bool GetCursorPos(TPoint* point) {
    std::optional<TPoint> root;
    if (portalServes()) {
        // A new primary monitor moves the origin: each tick asks for the pointer first.
        x11::FollowMonitors();
        root = portal::Pointer();
    } else {
        root = x11::RootPointer();
    }
    if (!root) {
        return false;
    }
    TPoint origin = x11::Origin();
    point->X = root->X - origin.X;
    point->Y = root->Y - origin.Y;
    return true;
}

bool SetCursorPos(int x, int y) {
    const RootPlace to = rootPlace(x, y);
    if (!portalServes()) {
        return x11::WarpPointer(to.x, to.y);
    }
    // The portal moves the pointer only by a distance; the desktop keeps it on the monitors.
    std::optional<TPoint> now = portal::Pointer();
    if (!now) {
        return false;
    }
    auto distance = [](std::int64_t target, std::int32_t from) {
        std::int64_t d = target - from;
        return static_cast<int>(d < -65535 ? -65535 : d > 65535 ? 65535 : d);
    };
    return portal::MovePointerBy(distance(to.x, now->X), distance(to.y, now->Y));
}

TColor GetScreenPixel(int x, int y) {
    const RootPlace at = rootPlace(x, y);
    if (!portalServes()) {
        return x11::RootPixel(at.x, at.y);
    }
    if (at.x < INT32_MIN || at.x > INT32_MAX || at.y < INT32_MIN || at.y > INT32_MAX) {
        return ClrInvalid;
    }
    return portal::Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
}

} // namespace screen
