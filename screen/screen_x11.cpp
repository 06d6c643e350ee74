// SPDX-License-Identifier: MIT
// X11 backend of the screen services: the pointer, pointer moves and pixels (the key states are
// in keystate.cpp). It keeps one X connection of its own, opened at first use. Pixels come from
// the root window, or under rootless XWayland, which has no image of the root, from the X11
// window at that point.
#include "screen_x11.h"
#include "screen.h"

#include "pixel.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace screen {
namespace {

// The requests whose X errors are expected and swallowed (those from serial on, while the trap
// is set); every other error goes on to the handler that was installed before.
struct ErrorTrap {
    Display* display = nullptr;
    unsigned long serial = 0;
    XErrorHandler previous = nullptr;
};
ErrorTrap trap;

int trapError(Display* display, XErrorEvent* event) {
    if (display == trap.display && event->serial >= trap.serial) {
        return 0;
    }
    return trap.previous ? trap.previous(display, event) : 0;
}

// Swallows the errors of the requests made while it lives.
class Trapped {
public:
    explicit Trapped(Display* display) {
        trap.display = display;
        trap.serial = NextRequest(display);
        trap.previous = XSetErrorHandler(trapError);
    }
    ~Trapped() {
        XSetErrorHandler(trap.previous);
        trap.display = nullptr;
    }
    Trapped(const Trapped&) = delete;
    Trapped& operator=(const Trapped&) = delete;
};

// The X server went away: Xlib's own handler would print several lines and run the exit
// handlers on a broken connection. One line, and out.
int lostDisplay(Display*) {
    static const char message[] = ": the connection to the X display was lost\n";
    std::fputs(program_invocation_short_name, stderr);
    std::fputs(message, stderr);
    std::_Exit(1);
}

class Connection {
public:
    Connection() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) {
            return;
        }
        XSetIOErrorHandler(lostDisplay);
        root_ = DefaultRootWindow(display_);
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        masks_ = {visual->red_mask, visual->green_mask, visual->blue_mask};
        int eventBase = 0;
        int errorBase = 0;
        if (XRRQueryExtension(display_, &eventBase, &errorBase)) {
            // Monitor changes come as a ConfigureNotify of the root; output and CRTC changes, as
            // RandR's own events.
            XSelectInput(display_, root_, StructureNotifyMask);
            XRRSelectInput(display_, root_,
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                               RROutputChangeNotifyMask);
            randr_ = true;
        }
        readOrigin();
    }
    ~Connection() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }
    const PixelMasks& masks() const { return masks_; }

    // Rootless XWayland keeps no image of the root window: once a read of it has failed inside
    // it, pixels are read from the windows instead.
    bool rootReadable() const { return rootReadable_; }
    void rootUnreadable() { rootReadable_ = false; }
    bool insideRoot(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < DisplayWidth(display_, DefaultScreen(display_)) &&
               y < DisplayHeight(display_, DefaultScreen(display_));
    }

    // The channel masks of a window's visual, asked for once per window in a row.
    std::optional<PixelMasks> masksOf(Window window) {
        if (window != maskedWindow_) {
            XWindowAttributes attributes{};
            maskedWindow_ = window;
            windowMasks_.reset();
            if (XGetWindowAttributes(display_, window, &attributes) &&
                attributes.c_class == InputOutput && attributes.visual != nullptr) {
                windowMasks_ =
                    PixelMasks{attributes.visual->red_mask, attributes.visual->green_mask,
                               attributes.visual->blue_mask};
            }
        }
        return windowMasks_;
    }

    // Root coordinates of screen position (0, 0).
    int originX() const { return originX_; }
    int originY() const { return originY_; }

    // Takes the events that the last reply brought in, and with fromSocket those that came on
    // the connection since, without a round trip: only changes of the root and of the monitors
    // are selected, and they may move the primary monitor. Costs no round trip unless one came.
    void takeEvents(bool fromSocket = false) {
        bool changed = false;
        while ((fromSocket ? XEventsQueued(display_, QueuedAfterReading) : XQLength(display_)) >
               0) {
            XEvent event;
            XNextEvent(display_, &event);
            changed = true;
        }
        if (changed) {
            readOrigin();
        }
    }

private:
    void readOrigin() {
        originX_ = 0;
        originY_ = 0;
        if (!randr_) {
            return;
        }
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
        for (int i = 0; i < count; ++i) {
            if (monitors[i].primary) {
                originX_ = monitors[i].x;
                originY_ = monitors[i].y;
            }
        }
        if (monitors != nullptr) {
            XRRFreeMonitors(monitors);
        }
    }

    Display* display_;
    Window root_ = 0;
    PixelMasks masks_;
    bool randr_ = false;
    int originX_ = 0;
    int originY_ = 0;
    bool rootReadable_ = true;
    Window maskedWindow_ = 0;
    std::optional<PixelMasks> windowMasks_;
};

Connection& connection() {
    static Connection instance;
    return instance;
}

// Coordinates on the wire are 16 bits wide; a point beyond them can't be named to the server.
bool fitsRequest(std::int64_t x, std::int64_t y) {
    constexpr std::int64_t low = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int16_t>::max();
    return x >= low && x <= high && y >= low && y <= high;
}

int clampToRequest(std::int64_t value) {
    constexpr std::int64_t low = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int16_t>::max();
    return static_cast<int>(value < low ? low : value > high ? high : value);
}

// One pixel of a drawable, or nothing where the server refuses it.
std::optional<unsigned long> readPixel(Display* display, Drawable drawable, int x, int y) {
    XImage* image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

// The pixel at a root point as the deepest window there has it: what its client drew, which
// rootless XWayland keeps per window. Nothing where no window that shows pixels is there.
TColor windowPixel(Connection& c, int rootX, int rootY) {
    Window window = c.root();
    int x = 0;
    int y = 0;
    for (;;) {
        Window child = 0;
        int childX = 0;
        int childY = 0;
        if (!XTranslateCoordinates(c.display(), c.root(), window, rootX, rootY, &childX, &childY,
                                   &child)) {
            return ClrInvalid;
        }
        x = childX;
        y = childY;
        if (child == 0) {
            break;
        }
        window = child;
    }
    if (window == c.root()) {
        return ClrInvalid;
    }
    std::optional<PixelMasks> masks = c.masksOf(window);
    if (!masks) {
        return ClrInvalid;
    }
    std::optional<unsigned long> pixel = readPixel(c.display(), window, x, y);
    return pixel ? DecodePixel(*pixel, *masks) : ClrInvalid;
}

} // namespace

_XDisplay* ServicesXDisplay() {
    return connection().display();
}

namespace x11 {

TPoint Origin() {
    Connection& c = connection();
    return {c.originX(), c.originY()};
}

void FollowMonitors() {
    Connection& c = connection();
    if (c.display() != nullptr) {
        c.takeEvents(true);
    }
}

std::optional<TPoint> RootPointer() {
    Connection& c = connection();
    if (c.display() == nullptr) {
        return std::nullopt;
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    bool onScreen = XQueryPointer(c.display(), c.root(), &root, &child, &rootX, &rootY, &windowX,
                                  &windowY, &buttons);
    c.takeEvents();
    if (!onScreen) {
        return std::nullopt;
    }
    return TPoint{rootX, rootY};
}

bool WarpPointer(std::int64_t rootX, std::int64_t rootY) {
    Connection& c = connection();
    if (c.display() == nullptr) {
        return false;
    }
    // Clamping only keeps far-off values from wrapping around in the 16-bit request.
    XWarpPointer(c.display(), None, c.root(), 0, 0, 0, 0, clampToRequest(rootX),
                 clampToRequest(rootY));
    XFlush(c.display());
    return true;
}

TColor RootPixel(std::int64_t rootX, std::int64_t rootY) {
    Connection& c = connection();
    if (c.display() == nullptr || !fitsRequest(rootX, rootY)) {
        return ClrInvalid;
    }
    TColor colour = ClrInvalid;
    {
        // A point outside the root makes the server answer BadMatch, and so does any point of
        // the root under XWayland; a window that goes away while it is read, BadWindow.
        Trapped trapped(c.display());
        if (c.rootReadable()) {
            std::optional<unsigned long> pixel =
                readPixel(c.display(), c.root(), static_cast<int>(rootX), static_cast<int>(rootY));
            if (pixel) {
                colour = DecodePixel(*pixel, c.masks());
            } else if (c.insideRoot(rootX, rootY)) {
                c.rootUnreadable();
            }
        }
        if (!c.rootReadable()) {
            colour = windowPixel(c, static_cast<int>(rootX), static_cast<int>(rootY));
        }
    }
    c.takeEvents();
    return colour;
}

} // namespace x11
} // namespace screen
