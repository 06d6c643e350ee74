// SPDX-License-Identifier: MIT
// The screen services on Linux: X11's, or in a Wayland session the desktop portal's once the
// user has allowed it. The portal's coordinates are the desktop's layout, which XWayland's root
// window shares; both put the origin at the primary monitor.
#include "screen.h"

#include "portal.h"
#include "screen_x11.h"

#include <cstdint>

namespace screen {
namespace {

// The portal is asked at the first use of the services, once.
bool portalLive() {
    static const bool wanted = [] {
        if (portal::WaylandSession()) {
            portal::Start();
            return true;
        }
        return false;
    }();
    return wanted && portal::Live();
}

} // namespace

bool GetCursorPos(TPoint* point) {
    if (!portalLive()) {
        return x11::GetCursorPos(point);
    }
    std::optional<TPoint> pointer = portal::Pointer();
    if (!pointer) {
        return false;
    }
    TPoint origin = x11::Origin();
    point->X = pointer->X - origin.X;
    point->Y = pointer->Y - origin.Y;
    return true;
}

bool SetCursorPos(int x, int y) {
    if (!portalLive()) {
        return x11::SetCursorPos(x, y);
    }
    // The portal moves the pointer only by a distance; the desktop keeps it on the monitors.
    TPoint now;
    if (!GetCursorPos(&now)) {
        return false;
    }
    auto distance = [](int to, std::int32_t from) {
        std::int64_t d = std::int64_t{to} - from;
        return static_cast<int>(d < -65535 ? -65535 : d > 65535 ? 65535 : d);
    };
    return portal::MovePointerBy(distance(x, now.X), distance(y, now.Y));
}

TColor GetScreenPixel(int x, int y) {
    if (!portalLive()) {
        return x11::GetScreenPixel(x, y);
    }
    TPoint origin = x11::Origin();
    std::int64_t layoutX = std::int64_t{x} + origin.X;
    std::int64_t layoutY = std::int64_t{y} + origin.Y;
    if (layoutX < INT32_MIN || layoutX > INT32_MAX || layoutY < INT32_MIN || layoutY > INT32_MAX) {
        return ClrInvalid;
    }
    return portal::Pixel(static_cast<int>(layoutX), static_cast<int>(layoutY));
}

} // namespace screen
