// SPDX-License-Identifier: MIT
// What the program takes from the desktop portal's answers, checked before use: a session's
// handle, the monitors of the shared streams. The portal runs in another process and may answer
// anything; these read only what has the type and size they expect. No D-Bus here: the answers
// come in as GLib values, so that the unit tests can give them as text.
#pragma once

#include "layout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

using GVariant = struct _GVariant;

namespace screen::portal {

// A desktop has a handful of monitors; an answer that shares more is refused.
inline constexpr std::size_t MostStreams = 16;
// Farther from the layout's origin than any monitor.
inline constexpr int FarthestPlace = 1 << 20;

// A CreateSession answer's "session_handle": an object path, which the portal gives as a string
// (or, as some portals did, as a path); nothing where it is neither.
std::optional<std::string> SessionHandleOf(GVariant* results);

// A Response signal's response code and results, or nothing where the signal has another shape.
struct Response {
    unsigned code = 2;
    GVariant* results = nullptr; // a reference of the caller's
};
std::optional<Response> ResponseOf(GVariant* parameters);

// The monitors of a Start answer's "streams", placed in the desktop's layout. A stream without a
// size, or one too large or too far away, is left out; an answer with no usable monitor or with
// more streams than a desktop has monitors gives none, with why set.
std::vector<cast::Monitor> MonitorsOf(GVariant* results, std::string* why);

} // namespace screen::portal
