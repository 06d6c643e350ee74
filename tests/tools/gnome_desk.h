// SPDX-License-Identifier: MIT
// A person at a GNOME desktop on Wayland, for the Wayland tests: the pointer, the keyboard and
// the monitor's pixels through mutter's own remote-desktop and screen-cast interfaces, which ask
// nobody's consent. The screen's pixels and pointer come from a stream of its own, read the way
// the program reads the portal's.
#pragma once

#include "screen/layout.h"
#include "tools/desk.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gnome {

// How a person answers the portal's dialog: Share with the switch that lets the program move
// the pointer turned on, Share with it left off, or Cancel.
enum class Answer { AllowWithPointer, AllowWithoutPointer, Cancel };
// Which monitors a person shares: the first only, as the dialog offers with several, or each.
enum class Sharing { FirstMonitor, EveryMonitor };

class Desk : public desk::Desk {
public:
    // Opens a session that records every monitor; nullptr with error set where mutter can't.
    static std::unique_ptr<Desk> Open(std::string* error);
    ~Desk() override;
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Why the program can't be held to read every monitor here, where the desktop sends some
    // monitors' pictures only now and then, or never, in streams that carry the pointer, as the
    // program's do; empty elsewhere. The desk then reads the pixels through streams without
    // the pointer, and knows no pointer.
    const std::string& Starved() const;

    // The pointer and the pixels anywhere on the desktop's monitors.
    std::optional<TPoint> Pointer() const override;
    TColor Pixel(int x, int y) const override;
    // The desktop's monitors in its layout, the primary one first.
    const std::vector<screen::cast::Monitor>& Monitors() const;
    // The primary monitor's size in the layout, and of its frames; the portal's dialog opens
    // there.
    int Width() const;
    int Height() const;
    int FrameWidth() const;
    int FrameHeight() const;
    bool Save(const std::string& path) const override;

    void MoveTo(int x, int y) override;
    // Lets go of the desk's own streams, so that what the desktop spends on sharing is the
    // program's alone, as a benchmark needs: from then on the desk reads no pixel and no
    // pointer, and moves the pointer without waiting to see it there.
    void Unwatch();
    // Puts the pointer's hotspot on a pixel of a monitor's frame, and reads one there: on a
    // scaled monitor, one of the several that a place of the layout covers.
    void MoveToFramePixel(std::size_t monitor, int x, int y);
    TColor FramePixel(std::size_t monitor, int x, int y) const;
    void Click(int x, int y) override;
    void Key(std::uint32_t keysym, bool pressed) override;

    // Waits for the portal's dialog and answers it, finding its controls through the
    // accessibility bus (Share, Cancel, the monitors as a list or as tiles, the remote
    // interaction switch); false, with why set, where it can't.
    bool AnswerPortalDialog(Answer how, std::string* why, Sharing sharing = Sharing::FirstMonitor);
    // Whether the portal's dialog is open now.
    static bool PortalDialogShown();

    // Ends the sharing that the desktop's portal runs by stopping one of its services, as when
    // it goes away: GNOME's backend (mutter then ends its sessions; it lets no one else stop
    // them), or the portal itself, which held the program's session. The bus starts either
    // again when it is next asked for.
    enum class PortalService { Backend, Portal };
    bool EndPortalSharing(PortalService which);

    // Sets the primary monitor's scale (the nearest that mutter offers) and the layout mode:
    // logical, where the layout counts in logical pixels and a scaled monitor's frames have more
    // pixels than its size there, or physical. Returns the scale set, 0 with why set where mutter
    // refuses. The desk's own streams still have the monitors' old sizes: open a new desk.
    static double ApplyScale(double scale, bool logical, std::string* why);

    // Lays the monitors out anew at scale 1, each in its current mode, as the display settings
    // do: where each one's top-left corner goes in the layout, and which is the primary one.
    // Monitors are numbered as mutter lists them, which is the order they were made in. False,
    // with why set, where mutter refuses. The desk's own streams keep the old layout: open a new
    // desk once a monitor has moved.
    struct Placement {
        std::size_t monitor;
        int x;
        int y;
        bool primary;
    };
    static bool ApplyLayout(const std::vector<Placement>& placements, std::string* why);

    // Stops the desktop's PipeWire session manager (WirePlumber), which unlinks every stream
    // without an error, and starts it again, as a person restarting it would. The new one lives
    // on the session's bus, which ends it with the session.
    bool StopSessionManager();
    bool StartSessionManager();
    // Stops PipeWire and its session manager and starts them again, as a person restarting
    // PipeWire would: every stream ends, the desk's own too (open a new desk). False, with why
    // set, where they don't stop or start.
    static bool RestartPipeWire(std::string* why);

    struct Session;

private:
    Desk() = default;
    // Opens the session with its streams in a cursor mode of mutter's; where some monitor's
    // stream sent no picture, nullptr with the monitors counted and those listed.
    static std::unique_ptr<Desk> open(std::uint32_t cursorMode, std::string* error,
                                      std::size_t* monitors, std::vector<std::size_t>* unframed);
    void moveInStream(std::size_t monitor, double x, double y);
    std::unique_ptr<Session> session_;
    std::string starved_;
};

} // namespace gnome
