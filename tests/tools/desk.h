// SPDX-License-Identifier: MIT
// A person at a Wayland desktop, as the Wayland tests need one: the pointer and the keyboard,
// and what the screen shows, through the desktop's own interfaces for remote control and
// screenshots, which ask nobody's consent. Each desktop has a desk of its own (gnome_desk.h,
// kde_desk.h); this is what they share.
#pragma once

#include "colour/colour.h"
#include "screen/screen.h"

#include <cstdint>
#include <optional>
#include <string>

namespace desk {

class Desk {
public:
    virtual ~Desk() = default;

    // Where the desktop has the pointer, in its layout; none where it can't tell.
    virtual std::optional<TPoint> Pointer() const = 0;
    // One pixel of the screen as the desktop shows it; ClrInvalid where it can't be read.
    virtual TColor Pixel(int x, int y) const = 0;
    // The primary monitor as a PNG file, for a failing test's record.
    virtual bool Save(const std::string& path) const = 0;

    // Puts the pointer at a place of the layout, and returns once the desktop has it there.
    virtual void MoveTo(int x, int y) = 0;
    // Moves there and clicks the left button, as a hand does.
    virtual void Click(int x, int y) = 0;
    // Keys by X keysym: pressed, released, or both.
    virtual void Key(std::uint32_t keysym, bool pressed) = 0;
    void Tap(std::uint32_t keysym) {
        Key(keysym, true);
        Key(keysym, false);
    }
};

} // namespace desk
