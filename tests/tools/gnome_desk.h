// SPDX-License-Identifier: MIT
// A person at a GNOME desktop on Wayland, for the Wayland tests: the pointer, the keyboard and
// the monitor's pixels through mutter's own remote-desktop and screen-cast interfaces, which ask
// nobody's consent. The screen's pixels and pointer come from a stream of its own, read the way
// the program reads the portal's.
#pragma once

#include "colour/colour.h"
#include "screen/screen.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gnome {

// How a person answers the portal's dialog: Share with the switch that lets the program move
// the pointer turned on, Share with it left off, or Cancel.
enum class Answer { AllowWithPointer, AllowWithoutPointer, Cancel };

class Desk {
public:
    // Opens a session on the primary monitor; nullptr with error set where mutter can't.
    static std::unique_ptr<Desk> Open(std::string* error);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    std::optional<TPoint> Pointer() const;
    TColor Pixel(int x, int y) const;
    int Width() const;
    int Height() const;
    // The monitor as a PNG file, for a failing test's record.
    bool Save(const std::string& path) const;

    void MoveTo(int x, int y);
    void Click(int x, int y);
    // Keys by X keysym: pressed, released, or both.
    void Key(std::uint32_t keysym, bool pressed);
    void Tap(std::uint32_t keysym);

    // Waits for the portal's dialog (GNOME 43's: Cancel and Share in its header, the switch two
    // Tabs after the monitor list) and answers it; false, with why set, where it can't.
    bool AnswerPortalDialog(Answer how, std::string* why);

    // Ends the sharing that the desktop's portal runs, as the desktop does when its sharing
    // service goes away: mutter then ends the portal's sessions (it lets no one else stop them).
    // The bus starts the service again when it is next asked for.
    bool EndPortalSharing();

    // Polls until done() or the time runs out; true when done.
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

    struct Session;

private:
    Desk() = default;
    std::unique_ptr<Session> session_;
};

} // namespace gnome
