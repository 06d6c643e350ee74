// SPDX-License-Identifier: MIT
#include "gnome_desk.h"

#include "screen/capture.h"
#include "tools/cast_producer.h"
#include "tools/session_bus.h"

// GIO before Qt: Qt's "signals" keyword would rename a field of GIO's.
#include <gio/gio.h>

#include <QImage>

// Xlib after Qt, whose headers its macros would break.
#include "tools/xsession.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace gnome {
namespace {

constexpr const char* remoteName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* castName = "org.gnome.Mutter.ScreenCast";
constexpr std::int32_t leftButton = 0x110; // BTN_LEFT
constexpr std::uint32_t shiftKey = 0xFFE1; // XK_Shift_L
// Mutter's cursor modes of a stream: the pointer left out of the picture, or sent beside it.
constexpr std::uint32_t cursorHidden = 0;
constexpr std::uint32_t cursorMetadata = 2;

std::string objectPath(GVariant* reply) {
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string result = path;
    g_variant_unref(reply);
    return result;
}

// The connectors of the desktop's monitors, the primary one first; none, with error set, where
// mutter does not say.
std::vector<std::string> monitorConnectors(GDBusConnection* bus, std::string* error) {
    std::vector<std::string> connectors;
    GVariant* reply =
        bus::Call(bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                  "org.gnome.Mutter.DisplayConfig", "GetCurrentState", nullptr, error);
    if (reply == nullptr) {
        return connectors;
    }
    GVariant* logical = g_variant_get_child_value(reply, 2);
    // Each logical monitor: x, y, scale, transform, primary, the monitors it shows (connector,
    // vendor, product, serial), properties.
    GVariantIter iter;
    g_variant_iter_init(&iter, logical);
    while (GVariant* entry = g_variant_iter_next_value(&iter)) {
        gboolean primary = FALSE;
        g_variant_get_child(entry, 4, "b", &primary);
        GVariant* shown = g_variant_get_child_value(entry, 5);
        GVariantIter inner;
        g_variant_iter_init(&inner, shown);
        const char* connector = nullptr;
        while (g_variant_iter_next(&inner, "(&s&s&s&s)", &connector, nullptr, nullptr, nullptr)) {
            connectors.insert(primary ? connectors.begin() : connectors.end(), connector);
        }
        g_variant_unref(shown);
        g_variant_unref(entry);
    }
    g_variant_unref(logical);
    g_variant_unref(reply);
    if (connectors.empty()) {
        *error = "mutter names no monitor";
    }
    return connectors;
}

// The major version of the mutter installed, from its own word; 0 where it gives none.
int mutterVersion() {
    gchar* said = nullptr;
    gint status = 0;
    if (!g_spawn_command_line_sync("mutter --version", &said, nullptr, &status, nullptr)) {
        return 0;
    }
    int major = 0;
    if (said != nullptr && std::sscanf(said, "mutter %d.", &major) != 1) {
        major = 0;
    }
    g_free(said);
    return major;
}

void onStreamAdded(GDBusConnection*, const char*, const char*, const char*, const char*,
                   GVariant* parameters, gpointer data) {
    g_variant_get(parameters, "(u)", static_cast<guint32*>(data));
}

} // namespace

struct Desk::Session {
    GDBusConnection* bus = nullptr;
    std::string remote;
    // Mutter's streams of the monitors, the primary one first.
    std::vector<std::string> streams;
    std::vector<screen::cast::Monitor> monitors;
    std::unique_ptr<screen::cast::Capture> capture;

    void notify(const char* method, GVariant* parameters) const {
        std::string ignored;
        if (GVariant* reply =
                bus::Call(bus, remoteName, remote.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                          method, parameters, &ignored)) {
            g_variant_unref(reply);
        }
    }
};

std::unique_ptr<Desk> Desk::Open(std::string* error) {
    std::size_t monitors = 0;
    std::vector<std::size_t> unframed;
    std::unique_ptr<Desk> desk = open(cursorMetadata, error, &monitors, &unframed);
    // Mutter 48 with several monitors: a monitor's stream that carries the pointer beside the
    // picture records a pointer-only buffer as each frame of the screen begins, and then skips
    // the picture of that frame as too soon after it, so that such streams send their monitors'
    // pictures only now and then, or not at all, and which of them does varies from run to run.
    // Streams without the pointer are not hit: the desk reads through those, and says why the
    // program, whose streams carry the pointer, can't be held to read every monitor there.
    std::string starved;
    if (desk == nullptr && !unframed.empty() && unframed.size() < monitors) {
        std::string which;
        for (std::size_t monitor : unframed) {
            which += (which.empty() ? "" : ", ") + std::to_string(monitor + 1);
        }
        starved = "mutter sends no picture of monitor " + which + " of " +
                  std::to_string(monitors) +
                  " in a stream that carries the pointer beside the picture";
    } else if (desk != nullptr && monitors > 1 && mutterVersion() == 48) {
        starved = "mutter 48 sends the pictures of several monitors only now and then, if at all, "
                  "in streams that carry the pointer beside the picture";
    } else {
        return desk;
    }
    desk.reset();
    desk = open(cursorHidden, error, &monitors, &unframed);
    if (desk != nullptr) {
        desk->starved_ = starved;
    }
    return desk;
}

const std::string& Desk::Starved() const {
    return starved_;
}

std::unique_ptr<Desk> Desk::open(std::uint32_t cursorMode, std::string* error,
                                 std::size_t* monitors, std::vector<std::size_t>* unframed) {
    std::unique_ptr<Desk> desk(new Desk);
    desk->session_ = std::make_unique<Session>();
    Session& s = *desk->session_;
    GError* failure = nullptr;
    s.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (s.bus == nullptr) {
        *error = failure->message;
        g_error_free(failure);
        return nullptr;
    }
    GVariant* reply = bus::Call(s.bus, remoteName, "/org/gnome/Mutter/RemoteDesktop", remoteName,
                                "CreateSession", nullptr, error);
    if (reply == nullptr) {
        return nullptr;
    }
    s.remote = objectPath(reply);
    reply = bus::Call(s.bus, remoteName, s.remote.c_str(), "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"),
                      error);
    if (reply == nullptr) {
        return nullptr;
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    std::string id = g_variant_get_string(boxed, nullptr);
    g_variant_unref(boxed);
    g_variant_unref(reply);

    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "remote-desktop-session-id",
                          g_variant_new_string(id.c_str()));
    reply = bus::Call(s.bus, castName, "/org/gnome/Mutter/ScreenCast", castName, "CreateSession",
                      g_variant_new("(a{sv})", &properties), error);
    if (reply == nullptr) {
        return nullptr;
    }
    std::string cast = objectPath(reply);
    std::vector<std::string> connectors = monitorConnectors(s.bus, error);
    if (connectors.empty()) {
        return nullptr;
    }
    // One stream per monitor, the primary one first: mutter lists it first.
    for (const std::string& connector : connectors) {
        g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&properties, "{sv}", "cursor-mode", g_variant_new_uint32(cursorMode));
        reply = bus::Call(s.bus, castName, cast.c_str(), "org.gnome.Mutter.ScreenCast.Session",
                          "RecordMonitor",
                          g_variant_new("(sa{sv})", connector.c_str(), &properties), error);
        if (reply == nullptr) {
            return nullptr;
        }
        s.streams.push_back(objectPath(reply));
    }

    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    std::vector<guint32> nodes(s.streams.size(), 0);
    std::vector<guint> subscriptions;
    for (std::size_t i = 0; i < s.streams.size(); ++i) {
        subscriptions.push_back(g_dbus_connection_signal_subscribe(
            s.bus, castName, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
            s.streams[i].c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onStreamAdded, &nodes[i],
            nullptr));
    }
    reply = bus::Call(s.bus, remoteName, s.remote.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                      "Start", nullptr, error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        xsession::WaitFor(
            [&] {
                while (g_main_context_iteration(context, FALSE)) {
                }
                return std::ranges::count(nodes, 0u) == 0;
            },
            std::chrono::seconds(10));
    }
    for (guint subscription : subscriptions) {
        g_dbus_connection_signal_unsubscribe(s.bus, subscription);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (reply == nullptr) {
        return nullptr;
    }
    if (std::ranges::count(nodes, 0u) != 0) {
        *error = "mutter's streams did not start";
        return nullptr;
    }

    for (std::size_t i = 0; i < s.streams.size(); ++i) {
        reply = bus::Call(
            s.bus, castName, s.streams[i].c_str(), "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.gnome.Mutter.ScreenCast.Stream", "Parameters"), error);
        if (reply == nullptr) {
            return nullptr;
        }
        g_variant_get(reply, "(v)", &boxed);
        screen::cast::Monitor monitor;
        monitor.node = nodes[i];
        g_variant_lookup(boxed, "position", "(ii)", &monitor.x, &monitor.y);
        g_variant_lookup(boxed, "size", "(ii)", &monitor.width, &monitor.height);
        g_variant_unref(boxed);
        g_variant_unref(reply);
        s.monitors.push_back(monitor);
    }

    // PipeWire's own socket: the desk reads mutter's stream as any local client may.
    int fd = cast_producer::PipeWireSocket();
    if (fd < 0) {
        *error = "PipeWire's socket can't be reached";
        return nullptr;
    }
    s.capture = screen::cast::Capture::Open(fd, s.monitors, nullptr, nullptr, error);
    if (!s.capture) {
        return nullptr;
    }
    // A stream that starts while nothing changes on its monitor may wait for a change before
    // its first frame: the pointer, which mutter draws into the monitor, moving by a pixel in a
    // corner of each monitor without one is such a change.
    int nudge = 0;
    auto framed = [&s, &nudge] {
        bool all = true;
        ++nudge;
        for (std::size_t i = 0; i < s.monitors.size(); ++i) {
            const screen::cast::Monitor& m = s.monitors[i];
            if (s.capture->Pixel(m.x, m.y) == screen::ClrInvalid) {
                all = false;
                s.notify("NotifyPointerMotionAbsolute",
                         g_variant_new("(sdd)", s.streams[i].c_str(), m.width - 2.0 - nudge % 2,
                                       m.height - 2.0));
            }
        }
        return all;
    };
    *monitors = s.monitors.size();
    if (!xsession::WaitFor(framed, std::chrono::seconds(10))) {
        for (std::size_t i = 0; i < s.monitors.size(); ++i) {
            if (s.capture->Pixel(s.monitors[i].x, s.monitors[i].y) == screen::ClrInvalid) {
                unframed->push_back(i);
            }
        }
        *error = "mutter's stream sent no frame";
        return nullptr;
    }
    // The desktop takes the desk's new keyboard in with its first key, and that key is lost.
    desk->Tap(shiftKey);
    return desk;
}

Desk::~Desk() {
    if (session_ && session_->bus != nullptr && !session_->remote.empty()) {
        session_->capture.reset();
        session_->notify("Stop", nullptr);
    }
}

std::optional<TPoint> Desk::Pointer() const {
    TPoint at;
    if (!session_->capture ||
        session_->capture->Pointer(&at) != screen::cast::PointerReports::Where::Shared) {
        return std::nullopt;
    }
    return at;
}

TColor Desk::Pixel(int x, int y) const {
    return session_->capture ? session_->capture->Pixel(x, y) : screen::ClrInvalid;
}

const std::vector<screen::cast::Monitor>& Desk::Monitors() const {
    return session_->monitors;
}

int Desk::FrameWidth() const {
    return session_->capture ? session_->capture->FrameSize(0).first : 0;
}

int Desk::FrameHeight() const {
    return session_->capture ? session_->capture->FrameSize(0).second : 0;
}

int Desk::Width() const {
    return session_->monitors.front().width;
}

int Desk::Height() const {
    return session_->monitors.front().height;
}

bool Desk::Save(const std::string& path) const {
    QImage image(Width(), Height(), QImage::Format_RGB32);
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            TColor colour =
                Pixel(session_->monitors.front().x + x, session_->monitors.front().y + y);
            auto value = static_cast<std::uint32_t>(colour);
            image.setPixel(x, y,
                           qRgb(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                                static_cast<int>(value >> 16 & 0xFF)));
        }
    }
    return image.save(QString::fromStdString(path));
}

void Desk::MoveTo(int x, int y) {
    // The monitor that holds the place, or the primary one; its stream counts in its frames'
    // pixels, which a scaled monitor has more of than its size in the layout.
    std::size_t index = 0;
    for (std::size_t i = 0; i < session_->monitors.size(); ++i) {
        const screen::cast::Monitor& m = session_->monitors[i];
        if (x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height) {
            index = i;
            break;
        }
    }
    const screen::cast::Monitor& m = session_->monitors[index];
    auto [frameWidth, frameHeight] =
        session_->capture ? session_->capture->FrameSize(index) : std::pair(0, 0);
    double scaleX = frameWidth > 0 ? static_cast<double>(frameWidth) / m.width : 1.0;
    double scaleY = frameHeight > 0 ? static_cast<double>(frameHeight) / m.height : 1.0;
    moveInStream(index, (x - m.x) * scaleX, (y - m.y) * scaleY);
}

void Desk::MoveToFramePixel(std::size_t monitor, int x, int y) {
    moveInStream(monitor, x, y);
}

TColor Desk::FramePixel(std::size_t monitor, int x, int y) const {
    return session_->capture ? session_->capture->MonitorPixel(monitor, x, y) : screen::ClrInvalid;
}

void Desk::moveInStream(std::size_t monitor, double x, double y) {
    session_->notify("NotifyPointerMotionAbsolute",
                     g_variant_new("(sdd)", session_->streams[monitor].c_str(), x, y));
    if (!session_->capture) {
        return;
    }
    // Until the desk's own stream has the pointer there: on a busy machine mutter reports a move
    // late, to the program's streams as to this one, and a key pressed before it would act on
    // the old place. At a fractional scale mutter may round the place by a pixel of the layout.
    auto [frameWidth, frameHeight] = session_->capture->FrameSize(monitor);
    TPoint there = screen::cast::FrameToLayout(
        session_->monitors[monitor], frameWidth, frameHeight,
        {monitor, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))});
    xsession::WaitFor(
        [this, there] {
            std::optional<TPoint> at = Pointer();
            return at && std::abs(at->X - there.X) <= 1 && std::abs(at->Y - there.Y) <= 1;
        },
        std::chrono::seconds(2));
}

void Desk::Unwatch() {
    session_->capture.reset();
}

void Desk::Click(int x, int y) {
    MoveTo(x, y);
    // As a hand does it: the pointer settles before the press, the press lasts a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session_->notify("NotifyPointerButton", g_variant_new("(ib)", leftButton, TRUE));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session_->notify("NotifyPointerButton", g_variant_new("(ib)", leftButton, FALSE));
}

void Desk::Key(std::uint32_t keysym, bool pressed) {
    session_->notify("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, pressed));
}

namespace {

// Runs the dialog's helper with these arguments; true where it did what was asked, and what it
// said otherwise.
bool dialogHelper(const std::vector<std::string>& arguments, std::string* said) {
    std::vector<std::string> command{"/usr/bin/python3", HORONE_PORTAL_DIALOG};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // In the session's own runtime folder, where its accessibility bus is.
    std::vector<std::string> environment;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        environment.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
    }
    xsession::Program helper(command, environment);
    const int status = helper.WaitForExit(std::chrono::minutes(1));
    *said = helper.Stderr();
    while (!said->empty() && said->back() == '\n') {
        said->pop_back();
    }
    return status == 0;
}

} // namespace

bool Desk::AnswerPortalDialog(Answer how, std::string* why, Sharing sharing) {
    // The dialog's controls are found as a screen reader finds them, by role and name: its
    // look changes between GNOME versions, its controls' names do not.
    std::vector<std::string> arguments{how == Answer::Cancel             ? "cancel"
                                       : how == Answer::AllowWithPointer ? "share-with-pointer"
                                                                         : "share"};
    if (sharing == Sharing::EveryMonitor) {
        arguments.emplace_back("--every-monitor");
    }
    if (!dialogHelper(arguments, why)) {
        if (why->empty()) {
            *why = "the dialog's helper failed";
        }
        return false;
    }
    return true;
}

bool Desk::PortalDialogShown() {
    std::string said;
    return dialogHelper({"shown"}, &said);
}

bool Desk::EndPortalSharing(PortalService which) {
    pid_t pid = bus::ProcessOf(session_->bus, which == PortalService::Backend
                                                  ? "org.freedesktop.impl.portal.desktop.gnome"
                                                  : "org.freedesktop.portal.Desktop");
    return pid > 0 && kill(pid, SIGTERM) == 0;
}

namespace {

// The process ids of the bus's connections.
std::vector<pid_t> busPeers(GDBusConnection* bus) {
    std::vector<pid_t> pids;
    std::string ignored;
    GVariant* reply = bus::Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "ListNames", nullptr, &ignored);
    if (reply == nullptr) {
        return pids;
    }
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const char* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name)) {
        if (name[0] != ':') {
            continue;
        }
        if (pid_t pid = bus::ProcessOf(bus, name); pid > 0) {
            pids.push_back(pid);
        }
    }
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return pids;
}

std::string commandOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    std::getline(file, command);
    return command;
}

// Each monitor of mutter's current state: its connector, its current mode and the scales that
// mode offers; empty, with why set, where mutter can't be asked.
struct MonitorMode {
    std::string connector;
    std::string mode;
    std::vector<double> scales;
};
constexpr const char* displayConfig = "org.gnome.Mutter.DisplayConfig";
constexpr const char* displayConfigPath = "/org/gnome/Mutter/DisplayConfig";

std::vector<MonitorMode> currentModes(GDBusConnection* bus, guint32* serial, std::string* why) {
    std::vector<MonitorMode> found;
    GVariant* state = bus::Call(bus, displayConfig, displayConfigPath, displayConfig,
                                "GetCurrentState", nullptr, why);
    if (state == nullptr) {
        return found;
    }
    g_variant_get_child(state, 0, "u", serial);
    GVariant* monitors = g_variant_get_child_value(state, 1);
    for (std::size_t m = 0; m < g_variant_n_children(monitors); ++m) {
        GVariant* monitor = g_variant_get_child_value(monitors, m);
        const char* text = nullptr;
        g_variant_get_child(monitor, 0, "(&s&s&s&s)", &text, nullptr, nullptr, nullptr);
        MonitorMode entry{text, "", {}};
        GVariant* modes = g_variant_get_child_value(monitor, 1);
        GVariantIter iter;
        g_variant_iter_init(&iter, modes);
        while (GVariant* mode = g_variant_iter_next_value(&iter)) {
            GVariant* properties = g_variant_get_child_value(mode, 6);
            gboolean current = FALSE;
            if (g_variant_lookup(properties, "is-current", "b", &current) && current) {
                const char* id = nullptr;
                g_variant_get_child(mode, 0, "&s", &id);
                entry.mode = id;
                GVariant* scales = g_variant_get_child_value(mode, 5);
                for (std::size_t i = 0; i < g_variant_n_children(scales); ++i) {
                    double offered = 0;
                    g_variant_get_child(scales, i, "d", &offered);
                    entry.scales.push_back(offered);
                }
                g_variant_unref(scales);
            }
            g_variant_unref(properties);
            g_variant_unref(mode);
        }
        g_variant_unref(modes);
        g_variant_unref(monitor);
        if (!entry.mode.empty()) {
            found.push_back(std::move(entry));
        }
    }
    g_variant_unref(monitors);
    g_variant_unref(state);
    if (found.empty()) {
        *why = "mutter names no monitor with a current mode";
    }
    return found;
}

// Applies a layout of logical monitors ("(x, y, scale, transform, primary, [(connector, mode,
// {})])", one a row) for this session only, with properties such as the layout mode.
bool applyMonitorsConfig(GDBusConnection* bus, guint32 serial, GVariantBuilder* layout,
                         GVariantBuilder* properties, std::string* why) {
    // Method 1: for this session only.
    GVariant* applied = bus::Call(
        bus, displayConfig, displayConfigPath, displayConfig, "ApplyMonitorsConfig",
        g_variant_new("(uua(iiduba(ssa{sv}))a{sv})", serial, 1u, layout, properties), why);
    if (applied == nullptr) {
        return false;
    }
    g_variant_unref(applied);
    return true;
}

GDBusConnection* sessionBus(std::string* why) {
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (bus == nullptr) {
        *why = failure->message;
        g_error_free(failure);
    }
    return bus;
}

// One configuration of the primary monitor: the offered scale nearest to the one asked for,
// and the layout mode; the scale set, or 0 with why set.
double applyScale(double scale, bool logical, std::string* why) {
    GDBusConnection* bus = sessionBus(why);
    if (bus == nullptr) {
        return 0;
    }
    guint32 serial = 0;
    std::vector<MonitorMode> monitors = currentModes(bus, &serial, why);
    double chosen = 0;
    if (!monitors.empty()) {
        for (double offered : monitors.front().scales) {
            if (chosen == 0 || std::abs(offered - scale) < std::abs(chosen - scale)) {
                chosen = offered;
            }
        }
    }
    if (monitors.empty() || std::abs(chosen - scale) > 0.01) {
        if (!monitors.empty()) {
            *why = "mutter offers no scale near " + std::to_string(scale);
        }
        g_object_unref(bus);
        return 0;
    }
    GVariantBuilder layout;
    g_variant_builder_init(&layout, G_VARIANT_TYPE("a(iiduba(ssa{sv}))"));
    g_variant_builder_add_parsed(&layout, "(0, 0, %d, uint32 0, true, [(%s, %s, @a{sv} {})])",
                                 chosen, monitors.front().connector.c_str(),
                                 monitors.front().mode.c_str());
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    // Mutter's layout modes: 1 logical, 2 physical.
    g_variant_builder_add(&properties, "{sv}", "layout-mode",
                          g_variant_new_uint32(logical ? 1 : 2));
    bool applied = applyMonitorsConfig(bus, serial, &layout, &properties, why);
    g_object_unref(bus);
    return applied ? chosen : 0;
}

} // namespace

double Desk::ApplyScale(double scale, bool logical, std::string* why) {
    double set = applyScale(scale, logical, why);
    // Fractional scales are offered in the logical layout mode only: that mode first.
    if (set == 0 && logical && applyScale(1, true, why) != 0) {
        set = applyScale(scale, logical, why);
    }
    return set;
}

bool Desk::ApplyLayout(const std::vector<Placement>& placements, std::string* why) {
    GDBusConnection* bus = sessionBus(why);
    if (bus == nullptr) {
        return false;
    }
    guint32 serial = 0;
    std::vector<MonitorMode> monitors = currentModes(bus, &serial, why);
    GVariantBuilder layout;
    g_variant_builder_init(&layout, G_VARIANT_TYPE("a(iiduba(ssa{sv}))"));
    bool named = !monitors.empty();
    for (const Placement& placement : placements) {
        if (placement.monitor >= monitors.size()) {
            *why = "mutter has no monitor " + std::to_string(placement.monitor);
            named = false;
            break;
        }
        const MonitorMode& monitor = monitors[placement.monitor];
        g_variant_builder_add_parsed(&layout, "(%i, %i, 1.0, uint32 0, %b, [(%s, %s, @a{sv} {})])",
                                     placement.x, placement.y,
                                     static_cast<gboolean>(placement.primary),
                                     monitor.connector.c_str(), monitor.mode.c_str());
    }
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    bool applied = named && applyMonitorsConfig(bus, serial, &layout, &properties, why);
    if (!named) {
        g_variant_builder_clear(&layout);
        g_variant_builder_clear(&properties);
    }
    g_object_unref(bus);
    return applied;
}

namespace {

// Stops the session's service of that command, found among the bus's peers; true once it has
// gone.
bool stopService(GDBusConnection* bus, const std::string& command) {
    bool stopped = false;
    for (pid_t pid : busPeers(bus)) {
        if (commandOf(pid) == command && kill(pid, SIGTERM) == 0) {
            // One that a test started again is the test's child, which stays until reaped.
            stopped = xsession::WaitFor(
                [pid] {
                    waitpid(pid, nullptr, WNOHANG);
                    return commandOf(pid).empty();
                },
                std::chrono::seconds(5));
        }
    }
    return stopped;
}

// Starts a service of the session's, as a person restarting it would; true once it is on the
// bus, which ends it with the session.
bool startService(GDBusConnection* bus, const char* command) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: it must outlive the test that started it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string name = command;
    char* arguments[] = {name.data(), nullptr};
    pid_t pid = 0;
    bool started = posix_spawnp(&pid, command, &files, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return started && xsession::WaitFor(
                          [bus, pid] {
                              std::vector<pid_t> peers = busPeers(bus);
                              return std::ranges::find(peers, pid) != peers.end();
                          },
                          std::chrono::seconds(10));
}

} // namespace

bool Desk::StopSessionManager() {
    return stopService(session_->bus, "wireplumber");
}

bool Desk::StartSessionManager() {
    return startService(session_->bus, "wireplumber");
}

bool Desk::RestartPipeWire(std::string* why) {
    GDBusConnection* bus = sessionBus(why);
    if (bus == nullptr) {
        return false;
    }
    // Its session manager with it, as the desktop's service manager restarts them.
    bool restarted = false;
    if (!stopService(bus, "wireplumber") || !stopService(bus, "pipewire")) {
        *why = "PipeWire and WirePlumber did not stop";
    } else if (!startService(bus, "pipewire") || !startService(bus, "wireplumber")) {
        *why = "PipeWire and WirePlumber did not start again";
    } else {
        restarted = true;
    }
    g_object_unref(bus);
    return restarted;
}

} // namespace gnome
