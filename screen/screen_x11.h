// SPDX-License-Identifier: MIT
// The X11 backend of the services, as screen.h has them, and what it offers beyond: the
// connection it reads through, so that benchmarks can set a bare round trip beside its services
// on the same connection.
#pragma once

#include "screen.h"

struct _XDisplay;

namespace screen {

// The backend's own X connection, opened at first use; null when no display can be opened.
_XDisplay* ServicesXDisplay();

namespace x11 {

bool GetCursorPos(TPoint* point);
bool SetCursorPos(int x, int y);
TColor GetScreenPixel(int x, int y);

// Where the primary monitor's top-left corner is in the root window's coordinates.
TPoint Origin();

} // namespace x11
} // namespace screen
