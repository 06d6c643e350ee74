// SPDX-License-Identifier: MIT
#include "portal.h"

#include "answers.h"
#include "capture.h"
#include "keystate.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <algorithm>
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
// Kept by the portal for as long as the program runs, in its memory only.
constexpr guint32 persistWhileRunning = 1;

void say(const std::string& line) {
    std::string text = std::string(program_invocation_short_name) + ": " + line + "\n";
    std::fputs(text.c_str(), stderr);
}

struct VariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

struct ErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;

// Lost: the sharing ended for a reason that can pass (the desktop laid its monitors out anew, a
// service of its restarted); the session's thread asks again once the user next turns to the
// window. Over: for good (refused, or answers the program can't use).
enum class State { Idle, Starting, Live, Lost, Over };

// A pointer that crosses from one shared monitor to another may be reported off the first a
// moment before it is reported on the second: only one that stays off them all is on a monitor
// that is not shared.
constexpr auto elsewhereFor = std::chrono::milliseconds(500);
// Asked again by itself with a grant: after a second, then after twice the wait before each
// time that did not bring the sharing back (no report of the pointer came), up to a minute.
constexpr auto firstRetry = std::chrono::seconds(1);
constexpr auto lastRetry = std::chrono::seconds(60);

// The grant that the portal's last Start gave: a portal that keeps grants hands back a token
// that brings the sharing back without its dialog, as long as that same portal runs.
struct Grant {
    std::string token;
    std::string portal;
};

// The program's sharing with the portal, over all its sessions: three threads use it, the
// session's (the conversation with the portal), the tick's (the services' reads) and
// PipeWire's (a stream that ends), and each field says whose it is.
struct Sharing {
    // Any thread's; the way out that changes it first says why (endAs).
    std::atomic<State> state{State::Idle};

    // Published to the tick with Live: the session's thread writes them under captureMutex,
    // then stores Live; the tick reads them only after it has read Live, and lets the capture go
    // (under the mutex) only while the state is not Live, and the state leaves Lost only once
    // the capture is gone: so the tick never lets go of a capture that a new sharing published.
    std::mutex captureMutex;
    std::atomic<cast::Capture*> capture{nullptr};
    std::string path;
    std::atomic<bool> pointerAllowed{false};
    // Set once by the session's thread, before the first Live.
    GDBusConnection* bus = nullptr;

    // Lines said once, by whichever thread says them. One line each time the sharing ends,
    // whatever follows until it is back; and the sharing asked for again says that it is back
    // at its first report of the pointer.
    std::atomic<bool> refusalSaid{false};
    std::atomic<bool> elsewhereSaid{false};
    std::atomic<bool> endSaid{false};
    std::atomic<bool> comingBack{false};

    // The tick's: since when the pointer has been off the shared monitors.
    std::optional<std::chrono::steady_clock::time_point> elsewhereSince;

    // The session thread's context, where it waits for the session's signals while it is live;
    // a way out on another thread wakes it.
    std::atomic<GMainContext*> context{nullptr};

    // The session thread's own. The portal on the bus now (its unique name, "" while there is
    // none), the last grant, the wait before asking again by itself, and whether it asks again
    // (a step that fails then is a reason that may pass, not the portal's last word).
    std::string portalOwner;
    Grant grant;
    std::chrono::steady_clock::duration retryAfter = firstRetry;
    bool askingAgain = false;

    bool grantUsable() const { return !grant.token.empty() && grant.portal == portalOwner; }
};
// Never destroyed: the session's thread may still be running when the program's statics go.
Sharing& sharing = *new Sharing;

// The ways out, from the session's thread or PipeWire's: the first says why.
void endAs(State to, const std::string& why) {
    State from = sharing.state.load();
    do {
        if (from == State::Over || (from == State::Lost && to == State::Lost)) {
            return;
        }
    } while (!sharing.state.compare_exchange_weak(from, to));
    if (!sharing.endSaid.exchange(true)) {
        say(why +
            (to == State::Over ? "; from now on" : "; until the desktop shares the screen again,") +
            " only X11 windows (through XWayland) can be read");
    }
    if (GMainContext* context = sharing.context.load()) {
        g_main_context_wakeup(context);
    }
}
void endSharing(const std::string& why) {
    endAs(State::Over, why);
}
void loseSharing(const std::string& why) {
    endAs(State::Lost, why);
}

void fail(const std::string& why) {
    // A step cut short by a loss already said (the portal gone while its dialog was open) can
    // pass with it.
    endAs(sharing.askingAgain || sharing.state == State::Lost ? State::Lost : State::Over, why);
}

// Steps that show nothing to the user answer in moments; the dialog of Start may take a person
// minutes, and has no bound.
constexpr guint quickAnswerSeconds = 10;
// A call's own reply, Start's too, comes at once (its dialog answers through the Response).
constexpr int quickCall = static_cast<int>(quickAnswerSeconds) * 1000;

void onBusClosed(GDBusConnection*, gboolean, GError*, gpointer) {
    endSharing("the session bus went away");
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
            quickCall, nullptr, error);
        if (reply == nullptr) {
            return 0;
        }
        Variant owned(reply);
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        Variant value(boxed);
        return g_variant_is_of_type(boxed, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(boxed) : 0;
    }

    // Why a request gave no results: the portal's response code (1 for the user's refusal), and
    // what went wrong besides, if anything.
    struct Failure {
        guint32 response = 2;
        std::string detail;
        std::string in(const std::string& what) const {
            return detail.empty() ? what : what + " (" + detail + ")";
        }
    };

    // Calls a method of the session (or, with no session, one that makes it), whose answer comes
    // in a Request's Response, and waits for that up to the bound given; the results, or nothing
    // with failure set.
    Variant request(const char* interface, const char* method, const std::string* session,
                    GVariantBuilder* options, bool parentWindow, std::optional<guint> bound,
                    Failure* failure) {
        std::string token = "horone" + std::to_string(++tokens_);
        g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        GVariant* parameters = nullptr;
        if (session == nullptr) {
            parameters = g_variant_new("(a{sv})", options);
        } else if (parentWindow) {
            parameters = g_variant_new("(osa{sv})", session->c_str(), "", options);
        } else {
            parameters = g_variant_new("(oa{sv})", session->c_str(), options);
        }
        // Listened for before the call, so that no early answer is missed.
        Answer answer;
        std::string path = std::string(desktopPath) + "/request/" + sender_ + "/" + token;
        guint subscription = listen(path, &answer);
        GError* rawError = nullptr;
        GVariant* handle = g_dbus_connection_call_sync(
            bus_, desktopName, desktopPath, interface, method, parameters, G_VARIANT_TYPE("(o)"),
            G_DBUS_CALL_FLAGS_NONE, quickCall, nullptr, &rawError);
        if (handle == nullptr) {
            Error error(rawError);
            g_dbus_connection_signal_unsubscribe(bus_, subscription);
            failure->detail = error->message;
            return nullptr;
        }
        // A portal older than handle tokens names the request elsewhere: its handle holds.
        const char* named = nullptr;
        g_variant_get(handle, "(&o)", &named);
        if (path != named) {
            g_dbus_connection_signal_unsubscribe(bus_, subscription);
            subscription = listen(named, &answer);
        }
        g_variant_unref(handle);
        bool late = false;
        GSource* timer = nullptr;
        if (bound) {
            timer = g_timeout_source_new_seconds(*bound);
            g_source_set_callback(
                timer,
                [](gpointer data) {
                    *static_cast<bool*>(data) = true;
                    return G_SOURCE_REMOVE;
                },
                &late, nullptr);
            g_source_attach(timer, context_);
        }
        // The portal or the bus going away ends the sharing, and with it the wait.
        while (!answer.done && !late && !g_dbus_connection_is_closed(bus_) &&
               sharing.state == State::Starting) {
            g_main_context_iteration(context_, TRUE);
        }
        if (timer != nullptr) {
            g_source_destroy(timer);
            g_source_unref(timer);
        }
        g_dbus_connection_signal_unsubscribe(bus_, subscription);
        if (!answer.done) {
            failure->detail = late ? "no answer within " + std::to_string(*bound) + " s"
                              : g_dbus_connection_is_closed(bus_) ? "the session bus went away"
                                                                  : "the sharing ended meanwhile";
            return nullptr;
        }
        if (!answer.results) {
            failure->detail = "an answer of another shape";
            return nullptr;
        }
        failure->response = answer.response;
        return answer.response == 0 ? std::move(answer.results) : nullptr;
    }

private:
    struct Answer {
        bool done = false;
        guint32 response = 2;
        Variant results;
    };

    guint listen(const std::string& path, Answer* answer) {
        return g_dbus_connection_signal_subscribe(
            bus_, desktopName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, onResponse, answer, nullptr);
    }

    static void onResponse(GDBusConnection*, const char*, const char*, const char*, const char*,
                           GVariant* parameters, gpointer data) {
        auto* answer = static_cast<Answer*>(data);
        answer->done = true;
        if (std::optional<Response> response = ResponseOf(parameters)) {
            answer->response = response->code;
            answer->results.reset(response->results);
        }
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    std::string sender_;
    int tokens_ = 0;
};

void onSessionClosed(GDBusConnection*, const char*, const char*, const char*, const char*,
                     GVariant*, gpointer) {
    loseSharing("the desktop stopped sharing the screen");
}

// The session lives in the portal's process: one that starts in its place knows nothing of it,
// would never say that it closed, and would refuse the pointer's moves.
void onPortalVanished(GDBusConnection*, const char*, gpointer) {
    sharing.portalOwner.clear();
    loseSharing("the desktop portal went away");
}
void onPortalAppeared(GDBusConnection*, const char*, const char* owner, gpointer) {
    sharing.portalOwner = owner;
}

// What the portal offers: screen sharing that reports the pointer, and whether it can move it
// (RemoteDesktop, whose session then holds the screen cast too).
struct Offer {
    bool remote = false;
    const char* sessionInterface = screenCast;
    // The session's interface keeps grants (RemoteDesktop from version 2, ScreenCast from 4).
    bool persists = false;
};

std::optional<Offer> checkOffer(Conversation& portal) {
    auto failed = [](const std::string& what, GError* raw) {
        Error error(raw);
        endSharing(raw ? what + " (" + raw->message + ")" : what);
    };
    GError* rawError = nullptr;
    const guint32 castVersion = portal.property(screenCast, "version", &rawError);
    if (castVersion == 0) {
        failed("the desktop portal offers no screen sharing", rawError);
        return std::nullopt;
    }
    guint32 cursorModes = portal.property(screenCast, "AvailableCursorModes", &rawError);
    if ((cursorModes & cursorMetadata) == 0) {
        failed("the desktop portal's screen sharing does not report the pointer", rawError);
        return std::nullopt;
    }
    guint32 devices = portal.property(remoteDesktop, "AvailableDeviceTypes", &rawError);
    if (rawError != nullptr) {
        g_error_free(rawError);
        rawError = nullptr;
    }
    // Without RemoteDesktop the screen is still shared; only pointer moves are lost.
    Offer offer;
    offer.remote = (devices & devicePointer) != 0;
    offer.sessionInterface = offer.remote ? remoteDesktop : screenCast;
    if (offer.remote) {
        offer.persists = portal.property(remoteDesktop, "version", &rawError) >= 2;
        if (rawError != nullptr) {
            g_error_free(rawError);
        }
    } else {
        offer.persists = castVersion >= 4;
    }
    return offer;
}

std::optional<std::string> createSession(Conversation& portal, const Offer& offer) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // A token of its own for each session: a backend may still hold the one before it.
    static int sessions = 0;
    const std::string token = "horone" + std::to_string(++sessions);
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(token.c_str()));
    Conversation::Failure failure;
    Variant created = portal.request(offer.sessionInterface, "CreateSession", nullptr, &options,
                                     false, quickAnswerSeconds, &failure);
    std::optional<std::string> session;
    if (created) {
        session = SessionHandleOf(created.get());
        if (!session) {
            failure.detail = "no session handle in its answer";
        }
    }
    if (!session) {
        fail(failure.in("the desktop portal refused a screen-sharing session"));
    }
    return session;
}

// The session's grant is asked to persist, and the last one's token given back where this portal
// gave it: in SelectDevices for RemoteDesktop's sessions, in SelectSources for ScreenCast's.
void askToPersist(GVariantBuilder* options, const Offer& offer) {
    if (!offer.persists) {
        return;
    }
    g_variant_builder_add(options, "{sv}", "persist_mode",
                          g_variant_new_uint32(persistWhileRunning));
    if (sharing.grantUsable()) {
        g_variant_builder_add(options, "{sv}", "restore_token",
                              g_variant_new_string(sharing.grant.token.c_str()));
    }
}

bool selectDevices(Conversation& portal, const Offer& offer, const std::string& session) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(devicePointer));
    askToPersist(&options, offer);
    Conversation::Failure failure;
    if (!portal.request(remoteDesktop, "SelectDevices", &session, &options, false,
                        quickAnswerSeconds, &failure)) {
        fail(failure.in("the desktop portal refused to share the pointer"));
        return false;
    }
    return true;
}

bool selectSources(Conversation& portal, const Offer& offer, const std::string& session) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(sourceMonitor));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(cursorMetadata));
    if (!offer.remote) {
        askToPersist(&options, offer);
    }
    Conversation::Failure failure;
    if (!portal.request(screenCast, "SelectSources", &session, &options, false, quickAnswerSeconds,
                        &failure)) {
        fail(failure.in("the desktop portal refused to share the monitors"));
        return false;
    }
    return true;
}

// Here the portal asks the user.
Variant start(Conversation& portal, const Offer& offer, const std::string& session) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    Conversation::Failure failure;
    Variant started = portal.request(offer.sessionInterface, "Start", &session, &options, true,
                                     std::nullopt, &failure);
    if (!started && failure.response == answerCancelled && failure.detail.empty()) {
        // The user's refusal holds until the next start. A desktop that can't share at all
        // (KWin without OpenGL compositing) answers the same way.
        endSharing("screen sharing was refused, or the desktop could not start it");
    } else if (!started) {
        fail(failure.in("the desktop portal could not start screen sharing"));
    }
    if (started) {
        // Each token serves once: the newest, or none where the portal keeps no grant.
        const char* token = nullptr;
        sharing.grant = {};
        if (g_variant_lookup(started.get(), "restore_token", "&s", &token)) {
            sharing.grant = {token, sharing.portalOwner};
        }
    }
    return started;
}

// A connection to the PipeWire daemon that carries the session's streams; -1 where there is none.
int openPipeWireRemote(const std::string& session) {
    GUnixFDList* fds = nullptr;
    GError* rawError = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        sharing.bus, desktopName, desktopPath, screenCast, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", session.c_str(), nullptr), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, quickCall, nullptr, &fds, nullptr, &rawError);
    if (reply == nullptr) {
        Error error(rawError);
        fail(std::string("the desktop portal gave no screen stream (") + error->message + ")");
        return -1;
    }
    gint32 index = 0;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    int fd = -1;
    if (fds != nullptr && index >= 0 && index < g_unix_fd_list_get_length(fds)) {
        fd = g_unix_fd_list_get(fds, index, nullptr);
    }
    if (fds != nullptr) {
        g_object_unref(fds);
    }
    if (fd < 0) {
        fail("the desktop portal gave no screen stream");
    }
    return fd;
}

// One sharing, in the protocol's steps, until it ends: every failure says why, the first time,
// and leaves the X11 services in charge.
void share(Conversation& portal, const Offer& offer) {
    std::optional<std::string> session = createSession(portal, offer);
    if (!session) {
        return;
    }
    // The session's signals come here until the sharing ends; the session itself is closed then,
    // in case the portal still keeps it.
    guint closed = 0;
    auto over = [&] {
        if (closed != 0) {
            g_dbus_connection_signal_unsubscribe(sharing.bus, closed);
        }
        // A portal that died took the session with it; none is started only to be told.
        g_dbus_connection_call(sharing.bus, desktopName, session->c_str(),
                               "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    };
    if ((offer.remote && !selectDevices(portal, offer, *session)) ||
        !selectSources(portal, offer, *session)) {
        over();
        return;
    }
    Variant started = start(portal, offer, *session);
    if (!started) {
        over();
        return;
    }
    // Only now: a refusal closes the session too, and is already said.
    closed = g_dbus_connection_signal_subscribe(
        sharing.bus, desktopName, "org.freedesktop.portal.Session", "Closed", session->c_str(),
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSessionClosed, nullptr, nullptr);
    guint32 granted = 0;
    g_variant_lookup(started.get(), "devices", "u", &granted);
    std::string why;
    std::vector<cast::Monitor> monitors = MonitorsOf(started.get(), &why);
    int fd = monitors.empty() ? -1 : openPipeWireRemote(*session);
    std::unique_ptr<cast::Capture> opened =
        fd < 0 ? nullptr : cast::Capture::Open(fd, monitors, loseSharing, say, &why);
    if (monitors.empty() || (fd >= 0 && !opened)) {
        fail(why);
    }
    if (opened) {
        std::lock_guard lock(sharing.captureMutex);
        State expected = State::Starting;
        if (sharing.state.compare_exchange_strong(expected, State::Live)) {
            sharing.path = *session;
            sharing.pointerAllowed = offer.remote && (granted & devicePointer) != 0;
            sharing.capture = opened.release();
        }
    }
    while (sharing.state == State::Live) {
        g_main_context_iteration(sharing.context, TRUE);
    }
    over();
}

// Once the sharing is lost: waits until the tick has let its streams go, then asks again when the
// user turns to the window again, or by itself where the portal can bring the sharing back
// without its dialog. False once the sharing is over for good.
bool waitToAskAgain(GMainContext* context) {
    if (sharing.state == State::Over) {
        return false;
    }
    const std::uint32_t seen = WindowActivations();
    // Still coming back: the last time asked brought no report of the pointer.
    sharing.retryAfter =
        sharing.comingBack
            ? std::min<std::chrono::steady_clock::duration>(2 * sharing.retryAfter, lastRetry)
            : firstRetry;
    const auto due = std::chrono::steady_clock::now() + sharing.retryAfter;
    // The tick and the toolkit say nothing to this thread: it looks five times a second.
    GSource* timer = g_timeout_source_new(200);
    g_source_set_callback(
        timer, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(timer, context);
    for (;;) {
        {
            std::lock_guard lock(sharing.captureMutex);
            const bool byItself = sharing.grantUsable() && std::chrono::steady_clock::now() >= due;
            State expected = State::Lost;
            if (sharing.capture == nullptr && (WindowActivations() != seen || byItself) &&
                sharing.state.compare_exchange_strong(expected, State::Starting)) {
                break;
            }
        }
        if (sharing.state == State::Over) {
            break;
        }
        g_main_context_iteration(context, TRUE);
    }
    g_source_destroy(timer);
    g_source_unref(timer);
    if (sharing.state != State::Starting) {
        return false;
    }
    sharing.askingAgain = true;
    sharing.comingBack = true;
    return true;
}

// The session's thread: the bus and the portal's offer once, then one sharing after another
// for as long as a lost one can come back.
void run() {
    // With no bus named and none in the runtime folder, GIO would launch a bus of its own for
    // the X display: a daemon that outlives the program, and no portal on it.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((address == nullptr || *address == '\0') &&
        (runtime == nullptr || access((std::string(runtime) + "/bus").c_str(), F_OK) != 0)) {
        endSharing("no session bus for the desktop portal");
        return;
    }
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    sharing.context = context;
    GError* rawError = nullptr;
    sharing.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError);
    if (sharing.bus == nullptr) {
        Error error(rawError);
        endSharing(std::string("no session bus for the desktop portal (") + error->message + ")");
        return;
    }
    // GIO would end the whole program when the bus goes away; only the sharing ends with it.
    g_dbus_connection_set_exit_on_close(sharing.bus, FALSE);
    g_signal_connect(sharing.bus, "closed", G_CALLBACK(onBusClosed), nullptr);
    Conversation portal(sharing.bus, context);
    std::optional<Offer> offer = checkOffer(portal);
    if (!offer) {
        return;
    }
    // From its first answer on, the portal holds what the program asked of it: a portal that
    // goes away, even while its dialog is open, ends the sharing.
    g_bus_watch_name_on_connection(sharing.bus, desktopName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   onPortalAppeared, onPortalVanished, nullptr, nullptr);
    for (;;) {
        share(portal, *offer);
        if (!waitToAskAgain(context)) {
            return;
        }
    }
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
    if (sharing.state.compare_exchange_strong(expected, State::Starting)) {
        // For the program's whole life: it waits for the user's answer, then for the session's
        // end, and where that can pass, to ask again.
        std::thread(run).detach();
    }
}

bool Serving() {
    return sharing.state == State::Live;
}

void LetEndedStreamsGo() {
    if (sharing.capture.load() != nullptr) {
        std::lock_guard lock(sharing.captureMutex);
        if (sharing.state != State::Live) {
            delete sharing.capture.exchange(nullptr);
        }
    }
}

std::optional<TPoint> Pointer() {
    if (!Serving()) {
        return std::nullopt;
    }
    TPoint at;
    cast::PointerReports::Where where = sharing.capture.load()->Pointer(&at);
    if (where == cast::PointerReports::Where::Shared && sharing.comingBack.exchange(false)) {
        sharing.endSaid = false;
        say("the desktop shares the screen again: Wayland windows are read again");
    }
    if (where != cast::PointerReports::Where::Elsewhere) {
        sharing.elsewhereSince.reset();
        return where == cast::PointerReports::Where::Shared ? std::optional(at) : std::nullopt;
    }
    if (!sharing.elsewhereSince) {
        sharing.elsewhereSince = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() - *sharing.elsewhereSince >= elsewhereFor &&
        !sharing.elsewhereSaid.exchange(true)) {
        say("the pointer is on a monitor that is not shared: the window keeps the last place it "
            "could read; choose every monitor in the desktop's sharing dialog to read them all");
    }
    return std::nullopt;
}

TColor Pixel(int x, int y) {
    if (!Serving()) {
        return ClrInvalid;
    }
    return sharing.capture.load()->Pixel(x, y);
}

bool MovePointerBy(int dx, int dy) {
    if (!Serving()) {
        return false;
    }
    if (!sharing.pointerAllowed) {
        if (!sharing.refusalSaid.exchange(true)) {
            say("the arrow keys can't move the pointer: the desktop did not allow this program "
                "to control it (remote interaction)");
        }
        return false;
    }
    if (dx != 0 || dy != 0) {
        // No reply awaited: the tick does not wait for the desktop.
        g_dbus_connection_call(sharing.bus, desktopName, desktopPath, remoteDesktop,
                               "NotifyPointerMotion",
                               g_variant_new("(oa{sv}dd)", sharing.path.c_str(), nullptr,
                                             static_cast<double>(dx), static_cast<double>(dy)),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    return true;
}

} // namespace screen::portal
