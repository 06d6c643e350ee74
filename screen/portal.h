// SPDX-License-Identifier: MIT
// The screen services of a Wayland desktop, through the desktop portal: a ScreenCast session
// (with RemoteDesktop for pointer moves, where the portal has it) whose streams give the pixels
// and the pointer. The user's consent comes from the portal's own dialog, so the session starts
// on a thread of its own; until it is live, and for good once it fails or ends, the caller keeps
// to its X11 services.
#pragma once

#include "colour/colour.h"
#include "screen.h"

#include <optional>

namespace screen::portal {

// True in a Wayland session, where X11 alone sees only XWayland's windows.
bool WaylandSession();

// Starts the session once; returns at once.
void Start();

// True while the portal's streams serve the services.
bool Serving();
// Streams that have ended keep threads and descriptors: the tick's thread, which alone reads
// through them, lets them go here, between two reads, before it asks whether they serve.
void LetEndedStreamsGo();

// The pointer and one pixel, in the desktop layout's coordinates; as capture.h has them.
std::optional<TPoint> Pointer();
TColor Pixel(int x, int y);

// Moves the pointer by (dx, dy); false when the user did not allow the program to control the
// pointer (said once on standard error).
bool MovePointerBy(int dx, int dy);

} // namespace screen::portal
