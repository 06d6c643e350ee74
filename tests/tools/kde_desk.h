// SPDX-License-Identifier: MIT
// A person at a KDE Plasma desktop on Wayland, for the KDE tests: the pointer and the keys
// through KWin's fake-input protocol, the pointer's place as KWin's scripting has it, the
// screen's pixels through KWin's screenshot interface, and KWin's own screen-cast stream of each
// monitor, read the way the program reads the portal's, which tells whether KWin sends frames at
// all, or casts at all. KWin must let the desk in: KWIN_WAYLAND_NO_PERMISSION_CHECKS and
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS set for it, as start_kde does.
#pragma once

#include "tools/desk.h"

#include <memory>
#include <string>

namespace kde {

class Desk : public desk::Desk {
public:
    // Opens the desk on WAYLAND_DISPLAY and the session bus; nullptr with error set where KWin
    // does not let it in.
    static std::unique_ptr<Desk> Open(std::string* error);
    ~Desk() override;
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    std::optional<TPoint> Pointer() const override;
    TColor Pixel(int x, int y) const override;
    bool Save(const std::string& path) const override;
    void MoveTo(int x, int y) override;
    void Click(int x, int y) override;
    void Key(std::uint32_t keysym, bool pressed) override;

    // Why KWin casts no screen, as it said (headless KWin 6 without OpenGL compositing refuses
    // every cast); empty where it casts. The desk works without its streams.
    const std::string& CastRefused() const;
    // Whether KWin's stream of the primary monitor has sent a frame with pixels yet.
    bool StreamHasFrames() const;
    // Whether its stream reports the pointer: where it puts the pointer, once it has.
    std::optional<TPoint> StreamPointer() const;

    // Ends the sharing that the desktop's portal runs by stopping one of its services, as when
    // it goes away: KDE's backend, which held KWin's streams, or the portal itself, which held
    // the program's session. The bus starts either again when it is next asked for.
    enum class PortalService { Backend, Portal };
    bool EndPortalSharing(PortalService which);
    // Starts it again, as the session's start would, and returns once it can serve: KDE's
    // backend refuses every screen cast until it has reached KWin, a moment after it starts.
    bool StartPortalService(PortalService which);

    struct Session;

private:
    Desk() = default;
    std::unique_ptr<Session> session_;
};

} // namespace kde
