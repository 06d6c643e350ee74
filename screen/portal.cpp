// SPDX-License-Identifier: MIT
#include "portal.h"

#include "capture.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace screen::portal {
namespace {

constexpr const char* desktopName = "org.freedesktop.portal.Desktop";
constexpr const char* desktopPath = "/org/freedesktop/portal/desktop";
constexpr const char* screenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* remoteDesktop = "org.freedesktop.portal.RemoteDesktop";

// The portal's values: source and device types, cursor modes, the answers of a request.
constexpr guint32 sourceMonitor = 1;
constexpr guint32 devicePointer = 2;
constexpr guint32 cursorMetadata = 4;
constexpr guint32 answerCancelled = 1;

void say(const std::string& line) {
    std::string text = std::string(program_invocation_short_name) + ": " + line + "\n";
    std::fputs(text.c_str(), stderr);
}

void fallBack(const std::string& why) {
    say(why + "; from now on only X11 windows (through XWayland) can be read");
}

struct VariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

struct ErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;

enum class State { Idle, Starting, Live, Over };

// What the tick reads; written by the session's thread before it says Live.
std::atomic<State> state{State::Idle};
std::atomic<bool> pointerAllowed{false};
std::atomic<bool> refusalSaid{false};
std::atomic<bool> elsewhereSaid{false};
// A pointer that crosses from one shared monitor to another may be reported off the first a
// moment before it is reported on the second: only one that stays off them all is on a monitor
// that is not shared. Read on the tick's thread alone.
constexpr auto elsewhereFor = std::chrono::milliseconds(500);
std::optional<std::chrono::steady_clock::time_point> elsewhereSince;
GDBusConnection* bus = nullptr;
std::string sessionPath;
// Kept to the program's end: the tick may be reading through it.
cast::Capture* capture = nullptr;

// The one way out, from the session's thread or PipeWire's, said once.
void end(const std::string& why) {
    if (state.exchange(State::Over) != State::Over) {
        fallBack(why);
    }
}

// One conversation with the portal, on the session's thread and its own main context.
class Conversation {
public:
    Conversation(GDBusConnection* connection, GMainContext* context)
        : bus_(connection), context_(context) {
        std::string sender = g_dbus_connection_get_unique_name(bus_) + 1;
        for (char& c : sender) {
            if (c == '.') {
                c = '_';
            }
        }
        sender_ = sender;
    }

    // A number property of one of the portal's interfaces (its version, what it offers); 0
    // where it lacks it.
    guint32 property(const char* interface, const char* name, GError** error) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, desktopName, desktopPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, error);
        if (reply == nullptr) {
            return 0;
        }
        Variant owned(reply);
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        Variant value(boxed);
        return g_variant_is_of_type(boxed, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(boxed) : 0;
    }

    // A new token for a request's handle, and the path that its Response will come from.
    std::string token() { return "horone" + std::to_string(++tokens_); }

    // Calls a method that answers through a Request object and waits for its Response; the
    // results, or nothing with the response code (or an error) set.
    Variant request(const char* interface, const char* method, GVariant* parameters,
                    const std::string& token, guint32* response, GError** error) {
        std::string path = std::string(desktopPath) + "/request/" + sender_ + "/" + token;
        Answer answer;
        guint subscription = g_dbus_connection_signal_subscribe(
            bus_, desktopName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer, nullptr);
        GVariant* handle = g_dbus_connection_call_sync(bus_, desktopName, desktopPath, interface,
                                                       method, parameters, G_VARIANT_TYPE("(o)"),
                                                       G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error);
        if (handle == nullptr) {
            g_dbus_connection_signal_unsubscribe(bus_, subscription);
            return nullptr;
        }
        g_variant_unref(handle);
        while (!answer.done) {
            g_main_context_iteration(context_, TRUE);
        }
        g_dbus_connection_signal_unsubscribe(bus_, subscription);
        *response = answer.response;
        return answer.response == 0 ? std::move(answer.results) : nullptr;
    }

private:
    struct Answer {
        bool done = false;
        guint32 response = 2;
        Variant results;
    };

    static void onResponse(GDBusConnection*, const char*, const char*, const char*, const char*,
                           GVariant* parameters, gpointer data) {
        auto* answer = static_cast<Answer*>(data);
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &answer->response, &results);
        answer->results.reset(results);
        answer->done = true;
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    std::string sender_;
    int tokens_ = 0;
};

GVariant* optionsWith(const std::string& token, GVariantBuilder* more) {
    g_variant_builder_add(more, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    return g_variant_builder_end(more);
}

void onSessionClosed(GDBusConnection*, const char*, const char*, const char*, const char*,
                     GVariant*, gpointer) {
    end("the desktop stopped sharing the screen");
}

// The monitors of the Start answer's "streams", placed in the desktop's layout.
std::vector<cast::Monitor> monitorsOf(GVariant* results) {
    std::vector<cast::Monitor> monitors;
    GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (streams == nullptr) {
        return monitors;
    }
    Variant owned(streams);
    GVariantIter iter;
    g_variant_iter_init(&iter, streams);
    guint32 node = 0;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(u@a{sv})", &node, &properties)) {
        Variant props(properties);
        cast::Monitor m;
        m.node = node;
        gint32 a = 0;
        gint32 b = 0;
        if (g_variant_lookup(properties, "position", "(ii)", &a, &b)) {
            m.x = a;
            m.y = b;
        }
        if (g_variant_lookup(properties, "size", "(ii)", &a, &b)) {
            m.width = a;
            m.height = b;
        }
        if (m.width > 0 && m.height > 0) {
            monitors.push_back(m);
        }
    }
    return monitors;
}

// The whole start, on the session's thread: every failure says why and leaves the X11
// services in charge.
void run() {
    // With no bus named and none in the runtime folder, GIO would launch a bus of its own for
    // the X display: a daemon that outlives the program, and no portal on it.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((address == nullptr || *address == '\0') &&
        (runtime == nullptr || access((std::string(runtime) + "/bus").c_str(), F_OK) != 0)) {
        end("no session bus for the desktop portal");
        return;
    }
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* rawError = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError);
    if (bus == nullptr) {
        Error error(rawError);
        end(std::string("no session bus for the desktop portal (") + error->message + ")");
        return;
    }
    Conversation portal(bus, context);
    auto failed = [](const std::string& what, GError* raw) {
        Error error(raw);
        end(raw ? what + " (" + raw->message + ")" : what);
    };

    guint32 castVersion = portal.property(screenCast, "version", &rawError);
    if (castVersion == 0) {
        failed("the desktop portal offers no screen sharing", rawError);
        return;
    }
    guint32 cursorModes = portal.property(screenCast, "AvailableCursorModes", &rawError);
    if ((cursorModes & cursorMetadata) == 0) {
        failed("the desktop portal's screen sharing does not report the pointer", rawError);
        return;
    }
    GError* ignored = nullptr;
    guint32 devices = portal.property(remoteDesktop, "AvailableDeviceTypes", &ignored);
    if (ignored != nullptr) {
        g_error_free(ignored);
    }
    // Without RemoteDesktop the screen is still shared; only pointer moves are lost.
    bool remote = (devices & devicePointer) != 0;
    const char* sessionInterface = remote ? remoteDesktop : screenCast;

    guint32 response = 0;
    GVariantBuilder options;
    std::string token = portal.token();
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("horone"));
    Variant created = portal.request(sessionInterface, "CreateSession",
                                     g_variant_new("(@a{sv})", optionsWith(token, &options)), token,
                                     &response, &rawError);
    const char* session = nullptr;
    if (!created || !g_variant_lookup(created.get(), "session_handle", "&s", &session)) {
        failed("the desktop portal refused a screen-sharing session", rawError);
        return;
    }
    sessionPath = session;
    if (remote) {
        token = portal.token();
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(devicePointer));
        Variant selected = portal.request(
            remoteDesktop, "SelectDevices",
            g_variant_new("(o@a{sv})", sessionPath.c_str(), optionsWith(token, &options)), token,
            &response, &rawError);
        if (!selected) {
            failed("the desktop portal refused to share the pointer", rawError);
            return;
        }
    }
    token = portal.token();
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(sourceMonitor));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(cursorMetadata));
    Variant sources = portal.request(
        screenCast, "SelectSources",
        g_variant_new("(o@a{sv})", sessionPath.c_str(), optionsWith(token, &options)), token,
        &response, &rawError);
    if (!sources) {
        failed("the desktop portal refused to share the monitors", rawError);
        return;
    }
    // Here the portal asks the user.
    token = portal.token();
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    Variant started = portal.request(
        sessionInterface, "Start",
        g_variant_new("(os@a{sv})", sessionPath.c_str(), "", optionsWith(token, &options)), token,
        &response, &rawError);
    if (!started) {
        failed(response == answerCancelled ? "screen sharing was not allowed"
                                           : "the desktop portal could not start screen sharing",
               rawError);
        return;
    }
    // Only now: a refusal closes the session too, and is already said.
    g_dbus_connection_signal_subscribe(bus, desktopName, "org.freedesktop.portal.Session", "Closed",
                                       sessionPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       onSessionClosed, nullptr, nullptr);
    guint32 granted = 0;
    g_variant_lookup(started.get(), "devices", "u", &granted);
    std::vector<cast::Monitor> monitors = monitorsOf(started.get());
    if (monitors.empty()) {
        failed("the desktop portal shared no monitor", nullptr);
        return;
    }

    GUnixFDList* fds = nullptr;
    GVariant* remoteReply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, desktopName, desktopPath, screenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", sessionPath.c_str(), nullptr), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &fds, nullptr, &rawError);
    if (remoteReply == nullptr) {
        failed("the desktop portal gave no screen stream", rawError);
        return;
    }
    gint32 index = 0;
    g_variant_get(remoteReply, "(h)", &index);
    g_variant_unref(remoteReply);
    int fd = g_unix_fd_list_get(fds, index, &rawError);
    g_object_unref(fds);
    if (fd < 0) {
        failed("the desktop portal gave no screen stream", rawError);
        return;
    }
    std::string why;
    std::unique_ptr<cast::Capture> opened = cast::Capture::Open(fd, monitors, end, say, &why);
    if (!opened) {
        failed(why, nullptr);
        return;
    }
    capture = opened.release();
    pointerAllowed = remote && (granted & devicePointer) != 0;
    State expected = State::Starting;
    state.compare_exchange_strong(expected, State::Live);
    // The session's signals (Closed) come here for as long as the program runs.
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop);
}

} // namespace

bool WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display != nullptr && *display != '\0') ||
           (type != nullptr && std::strcmp(type, "wayland") == 0);
}

void Start() {
    State expected = State::Idle;
    if (state.compare_exchange_strong(expected, State::Starting)) {
        // For the program's whole life: it waits for the user's answer, then for the session's
        // end.
        std::thread(run).detach();
    }
}

bool Live() {
    return state == State::Live;
}

std::optional<TPoint> Pointer() {
    if (!Live()) {
        return std::nullopt;
    }
    TPoint at;
    cast::PointerReports::Where where = capture->Pointer(&at);
    if (where != cast::PointerReports::Where::Elsewhere) {
        elsewhereSince.reset();
        return where == cast::PointerReports::Where::Shared ? std::optional(at) : std::nullopt;
    }
    if (!elsewhereSince) {
        elsewhereSince = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - *elsewhereSince >= elsewhereFor &&
        !elsewhereSaid.exchange(true)) {
        say("the pointer is on a monitor that is not shared: the window keeps the last place it "
            "could read; choose every monitor in the desktop's sharing dialog to read them all");
    }
    return std::nullopt;
}

TColor Pixel(int x, int y) {
    return Live() ? capture->Pixel(x, y) : ClrInvalid;
}

bool MovePointerBy(int dx, int dy) {
    if (!Live()) {
        return false;
    }
    if (!pointerAllowed) {
        if (!refusalSaid.exchange(true)) {
            say("the arrow keys can't move the pointer: the desktop did not allow this program "
                "to control it (remote interaction)");
        }
        return false;
    }
    if (dx != 0 || dy != 0) {
        // No reply awaited: the tick does not wait for the desktop.
        g_dbus_connection_call(bus, desktopName, desktopPath, remoteDesktop, "NotifyPointerMotion",
                               g_variant_new("(oa{sv}dd)", sessionPath.c_str(), nullptr,
                                             static_cast<double>(dx), static_cast<double>(dy)),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    return true;
}

} // namespace screen::portal
