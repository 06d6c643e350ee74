// SPDX-License-Identifier: MIT
// What the X11 backend offers beyond screen.h: the connection it reads through, so that
// benchmarks can set a bare round trip beside its services on the same connection.
#pragma once

struct _XDisplay;

namespace screen {

// The backend's own X connection, opened at first use; null when no display can be opened.
_XDisplay* ServicesXDisplay();

} // namespace screen
