// SPDX-License-Identifier: MIT
// The X11 backend of the services, in the root window's coordinates (screen_linux.cpp counts
// them from the primary monitor, for X11 and the portal alike), and what it offers beyond: the
// connection it reads through, so that benchmarks can set a bare round trip beside its services
// on the same connection.
#pragma once

#include "screen.h"

#include <cstdint>
#include <optional>

struct _XDisplay;

namespace screen {

// The backend's own X connection, opened at first use; null when no display can be opened.
_XDisplay* ServicesXDisplay();

// The root window's coordinates are the desktop layout's in a Wayland session too.
namespace x11 {

// Where the pointer is; none while it is on another X screen, whose coordinates are not ours.
std::optional<TPoint> RootPointer();
// The server keeps the pointer on the screen.
bool WarpPointer(std::int64_t rootX, std::int64_t rootY);
TColor RootPixel(std::int64_t rootX, std::int64_t rootY);

// Where the primary monitor's top-left corner is.
TPoint Origin();
// Follows the monitors' changes that the server has sent since the last request, without one:
// for a caller that reads the pointer and pixels elsewhere and so makes no X11 request.
void FollowMonitors();

} // namespace x11
} // namespace screen
