// SPDX-License-Identifier: MIT
#include "gnome_desk.h"

#include "screen/capture.h"

// GIO before Qt: Qt's "signals" keyword would rename a field of GIO's.
#include <gio/gio.h>

#include <QImage>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace gnome {
namespace {

constexpr const char* remoteName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* castName = "org.gnome.Mutter.ScreenCast";
constexpr std::int32_t leftButton = 0x110; // BTN_LEFT
constexpr std::uint32_t tabKey = 0xFF09;   // XK_Tab
constexpr std::uint32_t spaceKey = 0x0020; // XK_space
constexpr std::uint32_t shiftKey = 0xFFE1; // XK_Shift_L

// The dialog's Share button is the desktop's accent blue; Cancel is a grey button on its row.
constexpr TColor accent = RgbColor(53, 132, 228);
constexpr TColor cancelGrey = RgbColor(217, 217, 217);

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Box&) const = default;
};

// Blue enough for the switch's track when on: a strong blue, little red.
bool blue(TColor colour) {
    auto value = static_cast<unsigned>(colour);
    return (value >> 16 & 0xFF) > 200 && (value & 0xFF) < 120;
}

GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, std::string* error) {
    GError* failure = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, name, path, interface, method, parameters, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (reply == nullptr) {
        *error = std::string(interface) + "." + method + ": " + failure->message;
        g_error_free(failure);
    }
    return reply;
}

std::string objectPath(GVariant* reply) {
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string result = path;
    g_variant_unref(reply);
    return result;
}

// PipeWire's own socket: the desk reads mutter's stream as any local client may.
int pipewireSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr) {
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = std::string(runtime) + "/pipewire-0";
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void onStreamAdded(GDBusConnection*, const char*, const char*, const char*, const char*,
                   GVariant* parameters, gpointer data) {
    g_variant_get(parameters, "(u)", static_cast<guint32*>(data));
}

} // namespace

struct Desk::Session {
    GDBusConnection* bus = nullptr;
    std::string remote;
    std::string stream;
    screen::cast::Monitor monitor;
    std::unique_ptr<screen::cast::Capture> capture;

    void notify(const char* method, GVariant* parameters) const {
        std::string ignored;
        if (GVariant* reply =
                call(bus, remoteName, remote.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                     method, parameters, &ignored)) {
            g_variant_unref(reply);
        }
    }
};

std::unique_ptr<Desk> Desk::Open(std::string* error) {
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
    GVariant* reply = call(s.bus, remoteName, "/org/gnome/Mutter/RemoteDesktop", remoteName,
                           "CreateSession", nullptr, error);
    if (reply == nullptr) {
        return nullptr;
    }
    s.remote = objectPath(reply);
    reply =
        call(s.bus, remoteName, s.remote.c_str(), "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId"), error);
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
    reply = call(s.bus, castName, "/org/gnome/Mutter/ScreenCast", castName, "CreateSession",
                 g_variant_new("(a{sv})", &properties), error);
    if (reply == nullptr) {
        return nullptr;
    }
    std::string cast = objectPath(reply);
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "cursor-mode", g_variant_new_uint32(2));
    // An empty connector: the primary monitor.
    reply = call(s.bus, castName, cast.c_str(), "org.gnome.Mutter.ScreenCast.Session",
                 "RecordMonitor", g_variant_new("(sa{sv})", "", &properties), error);
    if (reply == nullptr) {
        return nullptr;
    }
    s.stream = objectPath(reply);

    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    guint32 node = 0;
    guint subscription = g_dbus_connection_signal_subscribe(
        s.bus, castName, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
        s.stream.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onStreamAdded, &node, nullptr);
    reply = call(s.bus, remoteName, s.remote.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                 "Start", nullptr, error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        WaitFor(
            [&] {
                while (g_main_context_iteration(context, FALSE)) {
                }
                return node != 0;
            },
            std::chrono::seconds(10));
    }
    g_dbus_connection_signal_unsubscribe(s.bus, subscription);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (reply == nullptr) {
        return nullptr;
    }
    if (node == 0) {
        *error = "mutter's stream did not start";
        return nullptr;
    }

    reply = call(s.bus, castName, s.stream.c_str(), "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", "org.gnome.Mutter.ScreenCast.Stream", "Parameters"), error);
    if (reply == nullptr) {
        return nullptr;
    }
    g_variant_get(reply, "(v)", &boxed);
    s.monitor.node = node;
    g_variant_lookup(boxed, "position", "(ii)", &s.monitor.x, &s.monitor.y);
    g_variant_lookup(boxed, "size", "(ii)", &s.monitor.width, &s.monitor.height);
    g_variant_unref(boxed);
    g_variant_unref(reply);

    int fd = pipewireSocket();
    if (fd < 0) {
        *error = "PipeWire's socket can't be reached";
        return nullptr;
    }
    s.capture = screen::cast::Capture::Open(fd, {s.monitor}, nullptr, error);
    if (!s.capture) {
        return nullptr;
    }
    if (!WaitFor([&] { return s.capture->Pixel(0, 0) != screen::ClrInvalid; },
                 std::chrono::seconds(10))) {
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
    if (session_->capture->Pointer(&at) != screen::cast::PointerReports::Where::Shared) {
        return std::nullopt;
    }
    return at;
}

TColor Desk::Pixel(int x, int y) const {
    return session_->capture->Pixel(x, y);
}

int Desk::Width() const {
    return session_->monitor.width;
}

int Desk::Height() const {
    return session_->monitor.height;
}

bool Desk::Save(const std::string& path) const {
    QImage image(Width(), Height(), QImage::Format_RGB32);
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            TColor colour = Pixel(session_->monitor.x + x, session_->monitor.y + y);
            auto value = static_cast<std::uint32_t>(colour);
            image.setPixel(x, y,
                           qRgb(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                                static_cast<int>(value >> 16 & 0xFF)));
        }
    }
    return image.save(QString::fromStdString(path));
}

void Desk::MoveTo(int x, int y) {
    session_->notify("NotifyPointerMotionAbsolute",
                     g_variant_new("(sdd)", session_->stream.c_str(),
                                   static_cast<double>(x - session_->monitor.x),
                                   static_cast<double>(y - session_->monitor.y)));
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

void Desk::Tap(std::uint32_t keysym) {
    Key(keysym, true);
    Key(keysym, false);
}

namespace {

// Where the accent blue is on the monitor now, if enough of it shows a button.
std::optional<Box> accentBox(const Desk& desk) {
    Box box{desk.Width(), desk.Height(), -1, -1};
    int count = 0;
    for (int y = 0; y < desk.Height(); ++y) {
        for (int x = 0; x < desk.Width(); ++x) {
            if (desk.Pixel(x, y) == accent) {
                ++count;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
    }
    return count > 500 ? std::optional<Box>(box) : std::nullopt;
}

// Blue below the Share button: the switch's track, on.
bool switchIsOn(const Desk& desk, const Box& share) {
    int count = 0;
    for (int y = share.bottom + 20; y < std::min(share.bottom + 400, desk.Height()); ++y) {
        for (int x = std::max(share.left - 150, 0); x <= share.right; ++x) {
            count += blue(desk.Pixel(x, y)) ? 1 : 0;
        }
    }
    return count > 200;
}

} // namespace

bool Desk::AnswerPortalDialog(Answer how, std::string* why) {
    // The Share button once the dialog has come to rest: the desktop animates it in, and a
    // click during the animation would land beside it.
    std::optional<Box> share;
    std::optional<Box> before;
    WaitFor(
        [&] {
            std::optional<Box> now = accentBox(*this);
            if (now && before && *now == *before) {
                share = now;
                return true;
            }
            before = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return false;
        },
        std::chrono::seconds(20));
    if (!share) {
        *why = "the portal's dialog did not appear";
        return false;
    }
    int middleY = (share->top + share->bottom) / 2;
    if (how == Answer::Cancel) {
        int x = 0;
        while (x < share->left && Pixel(x, middleY) != cancelGrey) {
            ++x;
        }
        if (x == share->left) {
            *why = "the dialog has no Cancel button";
            return false;
        }
        Click(x + 12, middleY);
        return true;
    }
    if (how == Answer::AllowWithPointer) {
        Tap(tabKey);
        Tap(tabKey);
        Tap(spaceKey);
        if (!WaitFor([&] { return switchIsOn(*this, *share); }, std::chrono::seconds(3))) {
            *why = "the switch did not turn on";
            return false;
        }
    }
    Click((share->left + share->right) / 2, middleY);
    if (!WaitFor([this] { return !accentBox(*this); }, std::chrono::seconds(5))) {
        *why = "the dialog did not close";
        return false;
    }
    return true;
}

bool Desk::EndPortalSharing() {
    std::string ignored;
    GVariant* reply =
        call(session_->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetConnectionUnixProcessID",
             g_variant_new("(s)", "org.freedesktop.impl.portal.desktop.gnome"), &ignored);
    if (reply == nullptr) {
        return false;
    }
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid > 0 && kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool Desk::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace gnome
