// SPDX-License-Identifier: MIT
#include "kde_desk.h"

#include "screen/capture.h"
#include "tools/cast_producer.h"
#include "tools/session_bus.h"

// Generated from Plasma's protocol descriptions.
#include "fake-input-client-protocol.h"
#include "zkde-screencast-unstable-v1-client-protocol.h"

// GIO before Qt: Qt's "signals" keyword would rename a field of GIO's.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <wayland-client.h>

#include <QImage>

// Xlib after Qt, whose headers its macros would break.
#include "tools/xsession.h"
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kde {
namespace {

using namespace std::chrono_literals;

constexpr const char* kwinName = "org.kde.KWin";
constexpr const char* deskPath = "/org/horone/Desk";
// Has to match the interface name spelled out in deskXml, because openReporting looks the
// description up by it, and the same name is written into the script that KWin runs. A change in
// one place alone leaves the lookup empty or the script's call unanswered.
constexpr const char* deskInterface = "org.horone.Desk";
// Pointer() loads the script under this name and unloads it by the same one, so both calls must go
// on sharing it.
constexpr const char* scriptName = "horone-desk-pointer";
// KWin's screen-cast pointer mode that reports the pointer beside the frames.
constexpr std::uint32_t pointerAsMetadata = 4;

// The evdev key of each X keysym that the tests press.
std::uint32_t evdevKey(std::uint32_t keysym) {
    struct Row {
        std::uint32_t keysym;
        std::uint32_t key;
    };
    // Letters stand under their lowercase keysyms: XK_a gives KEY_A, while XK_A is not listed and
    // gives 0. A capital therefore takes XK_Shift_L held down and then XK_a, as on a real
    // keyboard.
    static constexpr Row rows[] = {
        {XK_Control_L, KEY_LEFTCTRL},
        {XK_Control_R, KEY_RIGHTCTRL},
        {XK_Shift_L, KEY_LEFTSHIFT},
        {XK_Left, KEY_LEFT},
        {XK_Right, KEY_RIGHT},
        {XK_Up, KEY_UP},
        {XK_Down, KEY_DOWN},
        {XK_a, KEY_A},
        {XK_c, KEY_C},
        {XK_v, KEY_V},
        {XK_Tab, KEY_TAB},
        {XK_space, KEY_SPACE},
    };
    for (const Row& row : rows) {
        if (row.keysym == keysym) {
            return row.key;
        }
    }
    // Evdev reserves code 0 and gives it to no key, so it can mean "not in the table"; Key() turns
    // it into an exception.
    return 0;
}

// One monitor as the Wayland callbacks fill it in. Its address is handed to libwayland as listener
// data, so an Output must not move once it is bound; the session keeps each in a unique_ptr for
// that reason. A node of 0 together with an empty failed means that KWin has not answered the
// stream request yet.
struct Output {
    wl_output* output = nullptr;
    screen::cast::Monitor monitor;
    zkde_screencast_stream_unstable_v1* stream = nullptr;
    std::string failed;
};

// Takes the monitor's place in the layout and leaves the physical size, subpixel order, maker,
// model and transform alone. It runs while Session::sync() dispatches events, on the caller's
// thread.
void onGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {
    auto* output = static_cast<Output*>(data);
    output->monitor.x = x;
    output->monitor.y = y;
}

void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t) {
    // An output may announce several modes; without this test the last one announced would set the
    // size, whether it is in use or not.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        auto* output = static_cast<Output*>(data);
        output->monitor.width = width;
        output->monitor.height = height;
    }
}

// Empty, yet needed: a version 2 output sends this event and the scale event, and libwayland
// aborts the process when an event arrives whose handler is null.
void onDone(void*, wl_output*) {}
void onScale(void*, wl_output*, std::int32_t) {}

// Version 2 of the output: no name or description.
constexpr wl_output_listener outputListener{.geometry = onGeometry,
                                            .mode = onMode,
                                            .done = onDone,
                                            .scale = onScale,
                                            .name = nullptr,
                                            .description = nullptr};

// A stream that ends changes nothing here: the monitor keeps its node number, and ~Session still
// closes the stream object.
void onStreamClosed(void*, zkde_screencast_stream_unstable_v1*) {}

// The PipeWire node number is what openStreams waits for and then passes on to the capture.
void onStreamCreated(void* data, zkde_screencast_stream_unstable_v1*, std::uint32_t node) {
    static_cast<Output*>(data)->monitor.node = node;
}

// Copies the reason into a string of its own, since the event's text lasts only as long as this
// callback.
void onStreamFailed(void* data, zkde_screencast_stream_unstable_v1*, const char* error) {
    static_cast<Output*>(data)->failed = error;
}

constexpr zkde_screencast_stream_unstable_v1_listener streamListener{
    onStreamClosed, onStreamCreated, onStreamFailed};

// A 32-bit picture of a part of the screen from KWin's screenshot interface, each pixel
// 0xAARRGGBB; empty where KWin gives none.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Asks KWin for a rectangle of the layout and gets the picture in two parts: the D-Bus reply
// describes its size, stride and format, and the bytes themselves come through a pipe whose
// writing end goes along with the call. Every failure gives an empty Shot, and each way out after
// the pipe is made closes its reading end.
Shot captureArea(GDBusConnection* bus, int x, int y, int width, int height) {
    Shot shot;
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        return shot;
    }
    GUnixFDList* fds = g_unix_fd_list_new();
    // Appending duplicates the descriptor, so the original is closed on the next line. It becomes
    // entry 0 of the list, which is the index that the "h" argument of the call carries.
    g_unix_fd_list_append(fds, pipe[1], nullptr);
    close(pipe[1]);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The pointer's image would otherwise cover the very pixel that a test reads under it.
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    // Asks for the monitor's own pixels, not the layout's, so the picture can be larger than the
    // width and height asked for. The real size is therefore taken from the reply.
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
        "CaptureArea",
        g_variant_new("(iiuua{sv}h)", x, y, static_cast<guint32>(width),
                      static_cast<guint32>(height), &options, 0),
        G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, fds, nullptr, nullptr, &failure);
    // The list holds a copy of the pipe's end: the picture ends only once that is closed too.
    g_object_unref(fds);
    if (reply == nullptr) {
        g_error_free(failure);
        close(pipe[0]);
        return shot;
    }
    GVariant* results = g_variant_get_child_value(reply, 0);
    guint32 shotWidth = 0;
    guint32 shotHeight = 0;
    guint32 stride = 0;
    guint32 format = 0;
    // Each lookup fails when the entry is missing or has another type, so described means that all
    // four numbers are really there.
    bool described = g_variant_lookup(results, "width", "u", &shotWidth) &&
                     g_variant_lookup(results, "height", "u", &shotHeight) &&
                     g_variant_lookup(results, "stride", "u", &stride) &&
                     g_variant_lookup(results, "format", "u", &format);
    g_variant_unref(results);
    g_variant_unref(reply);
    // QImage's 32-bit formats: RGB32, ARGB32 and its premultiplied form.
    bool words = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                 format == QImage::Format_ARGB32_Premultiplied;
    // The size limits keep the buffer bounded and also cover the multiplication, which is done in
    // 32 bits: a width of 0x40000000 would make shotWidth * 4 wrap to 0 and pass the stride test,
    // but it is over 16384 and is refused all the same.
    if (!described || !words || stride < shotWidth * 4 || shotWidth > 16384 || shotHeight > 16384) {
        close(pipe[0]);
        return shot;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stride) * shotHeight);
    std::size_t got = 0;
    // A pipe hands over a large picture in pieces, so reading goes on until the buffer is full. A
    // signal only repeats the read; an end of data or an error stops it, and a picture cut short
    // is then dropped whole by the size check below.
    while (got < bytes.size()) {
        ssize_t read = ::read(pipe[0], bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    close(pipe[0]);
    if (got < bytes.size()) {
        return shot;
    }
    shot.width = static_cast<int>(shotWidth);
    shot.height = static_cast<int>(shotHeight);
    shot.pixels.resize(static_cast<std::size_t>(shotWidth) * shotHeight);
    // Rows may be padded in the pipe but are packed in the Shot. With a width of 10 and a stride
    // of 64, row 2 starts at byte 128 of the input, 40 bytes of it are copied, and they land at
    // pixel 20.
    for (std::size_t row = 0; row < shotHeight; ++row) {
        std::memcpy(shot.pixels.data() + row * shotWidth, bytes.data() + row * stride,
                    shotWidth * 4);
    }
    return shot;
}

} // namespace

// Everything a desk holds open. Open() fills it step by step and may give up after any of them, so
// the destructor has to cope with each member still being null, zero or empty. Its address serves
// as callback data for the registry and the bus object, so it must stay where it was allocated.
struct Desk::Session {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    org_kde_kwin_fake_input* input = nullptr;
    zkde_screencast_unstable_v1* screencast = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    // KWin's streams, where it casts the screen; where it refuses, its reason.
    std::unique_ptr<screen::cast::Capture> capture;
    std::string castRefused;

    // A bus connection of the desk's own, on which KWin's script reports the pointer.
    GDBusConnection* bus = nullptr;
    GMainContext* context = nullptr;
    guint registration = 0;
    std::string scriptFolder;
    std::string script;
    // Written by onMethod when KWin's script calls, and cleared by Pointer() before it asks again,
    // so a value here belongs to the latest question.
    std::optional<TPoint> reported;

    // Sends what was asked and waits until KWin has handled it.
    void sync() const { wl_display_roundtrip(display); }

    ~Session() {
        // The capture reads the streams that are closed just below, so it goes first.
        capture.reset();
        for (const std::unique_ptr<Output>& output : outputs) {
            if (output->stream != nullptr) {
                zkde_screencast_stream_unstable_v1_close(output->stream);
            }
            wl_output_destroy(output->output);
        }
        if (screencast != nullptr) {
            zkde_screencast_unstable_v1_destroy(screencast);
        }
        if (input != nullptr) {
            // Protocols that name a destroy request give it from version 5; an older object
            // is let go on this side alone.
#ifdef ORG_KDE_KWIN_FAKE_INPUT_DESTROY_SINCE_VERSION
            if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(input)) >=
                ORG_KDE_KWIN_FAKE_INPUT_DESTROY_SINCE_VERSION) {
                org_kde_kwin_fake_input_destroy(input);
            } else {
                // onGlobal binds version 4. If the destroy request starts at version 5, then 4 < 5
                // and the object takes this way: sending a request that its version lacks is a
                // protocol error, on which the compositor drops the connection.
                wl_proxy_destroy(reinterpret_cast<wl_proxy*>(input));
            }
#else
            org_kde_kwin_fake_input_destroy(input);
#endif
        }
        if (registry != nullptr) {
            wl_registry_destroy(registry);
        }
        if (display != nullptr) {
            // Pushes the queued close and destroy requests out and waits for KWin to handle them;
            // disconnecting at once could lose them.
            wl_display_roundtrip(display);
            wl_display_disconnect(display);
        }
        if (registration != 0) {
            // Has to come before the bus is closed and released. A registration other than 0
            // implies that the bus exists, so it needs no check of its own.
            g_dbus_connection_unregister_object(bus, registration);
        }
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        if (context != nullptr) {
            g_main_context_unref(context);
        }
        if (!scriptFolder.empty()) {
            std::filesystem::remove_all(scriptFolder);
        }
    }
};

namespace {

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* s = static_cast<Desk::Session*>(data);
    const std::string_view offered = interface;
    // Key() needs the keyboard request, which the fake input protocol has from version 4. An older
    // KWin leaves input null, and Open() then reports it as not offered.
    if (offered == org_kde_kwin_fake_input_interface.name && version >= 4) {
        s->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    } else if (offered == zkde_screencast_unstable_v1_interface.name) {
        s->screencast = static_cast<zkde_screencast_unstable_v1*>(
            wl_registry_bind(registry, name, &zkde_screencast_unstable_v1_interface, 1));
    } else if (offered == wl_output_interface.name) {
        // Each output that KWin announces is bound at version 2 at most, which matches
        // outputListener: its null name and description handlers belong to version 4 events that
        // such an object never gets. The listener is added at once, so the events that follow the
        // bind are not missed.
        auto output = std::make_unique<Output>();
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
        wl_output_add_listener(output->output, &outputListener, output.get());
        s->outputs.push_back(std::move(output));
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// Runs inside Pointer(), while that turns the desk's own context, so the plain write to reported
// needs no lock.
void onMethod(GDBusConnection*, const char*, const char*, const char*, const char*,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* s = static_cast<Desk::Session*>(data);
    gint32 x = 0;
    gint32 y = 0;
    // GDBus checks a call's arguments against deskXml before it comes here, so the format has to
    // agree with the two "i" arguments declared there.
    g_variant_get(parameters, "(ii)", &x, &y);
    s->reported = TPoint{x, y};
    // Sends an empty reply and gives up the invocation, which must not be touched afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

constexpr GDBusInterfaceVTable deskMethods{onMethod, nullptr, nullptr, {}};

constexpr const char* deskXml = "<node><interface name='org.horone.Desk'>"
                                "<method name='Pointer'><arg type='i' direction='in'/>"
                                "<arg type='i' direction='in'/></method></interface></node>";

// The bus connection on which KWin's script calls the desk back, and the script.
bool openReporting(Desk::Session& s, std::string* error) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) {
        *error = "no session bus";
        return false;
    }
    GError* failure = nullptr;
    // A private connection instead of GIO's shared one: ~Session closes it, which would break
    // other users of a shared one in the process.
    s.bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (s.bus == nullptr) {
        *error = failure->message;
        g_error_free(failure);
        return false;
    }
    // The calls come on a context of the desk's own, which it turns while it waits for one.
    s.context = g_main_context_new();
    // GDBus delivers calls to an object on the context that was the thread's default when the
    // object was registered. The push and pop enclose the registration for that reason; without
    // them the calls would wait on the global context, which Pointer() does not turn.
    g_main_context_push_thread_default(s.context);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(deskXml, nullptr);
    s.registration = g_dbus_connection_register_object(
        s.bus, deskPath, g_dbus_node_info_lookup_interface(node, deskInterface), &deskMethods, &s,
        nullptr, nullptr);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(s.context);
    if (s.registration == 0) {
        *error = "the desk's object could not be registered";
        return false;
    }
    char folder[] = "/tmp/horone-kde-desk-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        *error = "no folder for KWin's script";
        return false;
    }
    s.scriptFolder = folder;
    s.script = s.scriptFolder + "/pointer.js";
    // Writes a one-line script such as callDBus(":1.42", "/org/horone/Desk", "org.horone.Desk",
    // "Pointer", ...). The connection's unique name is the address, so the desk needs no
    // well-known name and several desks don't mix. The stream is a temporary, so the file is
    // flushed and closed before KWin is asked to load it.
    std::ofstream(s.script) << "callDBus(\"" << g_dbus_connection_get_unique_name(s.bus) << "\", \""
                            << deskPath << "\", \"" << deskInterface
                            << "\", \"Pointer\", workspace.cursorPos.x, workspace.cursorPos.y);\n";
    return true;
}

// KWin's stream of each monitor, with the pointer beside the frames.
bool openStreams(Desk::Session& s, std::string* error) {
    for (const std::unique_ptr<Output>& output : s.outputs) {
        output->stream = zkde_screencast_unstable_v1_stream_output(s.screencast, output->output,
                                                                   pointerAsMetadata);
        zkde_screencast_stream_unstable_v1_add_listener(output->stream, &streamListener,
                                                        output.get());
    }
    // Each round sends what is pending and takes in KWin's answers, until every output has either
    // a node or a refusal. On a timeout created is false, and the loop below then treats an output
    // without a node as an error even if another one was refused.
    bool created = xsession::WaitFor(
        [&s] {
            s.sync();
            return std::ranges::all_of(s.outputs, [](const std::unique_ptr<Output>& output) {
                return output->monitor.node != 0 || !output->failed.empty();
            });
        },
        10s);
    std::vector<screen::cast::Monitor> monitors;
    for (const std::unique_ptr<Output>& output : s.outputs) {
        // KWin refuses every cast where it can't composite with OpenGL (no GPU): the desk
        // still moves, presses and reads the screen, and says why nothing is shared.
        if (output->monitor.node == 0 && created && !output->failed.empty()) {
            // One refused monitor is enough to leave the desk without a capture. Streams that did
            // start stay open until ~Session closes them.
            s.castRefused = output->failed;
            return true;
        }
        if (output->monitor.node == 0) {
            *error = "KWin's stream did not start: no answer";
            return false;
        }
        monitors.push_back(output->monitor);
    }
    int fd = cast_producer::PipeWireSocket();
    if (fd < 0) {
        *error = "PipeWire's socket can't be reached";
        return false;
    }
    // The capture gets the monitors in the order in which KWin announced them, with their places
    // in the layout, so its pixels and pointer are asked for in layout coordinates.
    s.capture = screen::cast::Capture::Open(fd, monitors, nullptr, nullptr, error);
    return s.capture != nullptr;
}

} // namespace

// Connects in an order that each step depends on: the globals first, then leave to use the fake
// input, then the bus and the script, then the streams. Returning nullptr at any point destroys
// the session, which undoes what was opened so far.
std::unique_ptr<Desk> Desk::Open(std::string* error) {
    std::unique_ptr<Desk> desk(new Desk);
    desk->session_ = std::make_unique<Session>();
    Session& s = *desk->session_;
    s.display = wl_display_connect(nullptr);
    if (s.display == nullptr) {
        *error = "no Wayland display";
        return nullptr;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &registryListener, &s);
    // The globals, then what each output says of itself.
    s.sync();
    // The first round trip delivers the globals, and onGlobal binds the outputs during it. Their
    // geometry and mode are sent in answer to those binds, so it takes a second one to have them.
    s.sync();
    if (s.input == nullptr || s.screencast == nullptr || s.outputs.empty()) {
        *error = "KWin offers no fake input, screen cast or output (is it KWin, and does it let "
                 "the desk in?)";
        return nullptr;
    }
    org_kde_kwin_fake_input_authenticate(s.input, "horone tests",
                                         "moves the pointer and presses keys as a person would");
    s.sync();
    if (!openReporting(s, error) || !openStreams(s, error)) {
        return nullptr;
    }
    // A trial of the whole way from script to callback, so that a desk that can't tell the
    // pointer's place fails here and not in the middle of a test.
    if (!desk->Pointer()) {
        *error = "KWin's script does not report the pointer";
        return nullptr;
    }
    return desk;
}

Desk::~Desk() = default;

// Wayland tells a client nothing of a pointer outside its windows, so KWin is made to run a script
// that calls back with the position. Each call loads, starts and unloads the script, and gives
// nullopt where it can't be loaded or no report comes within two seconds.
std::optional<TPoint> Desk::Pointer() const {
    Session& s = *session_;
    // Otherwise a script that fails to run would leave the previous position to be taken for a new
    // one.
    s.reported.reset();
    std::string error;
    GVariant* reply =
        bus::Call(s.bus, kwinName, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                  g_variant_new("(ss)", s.script.c_str(), scriptName), &error);
    if (reply == nullptr) {
        return std::nullopt;
    }
    g_variant_unref(reply);
    // Runs every script loaded and not yet running: this one.
    reply = bus::Call(s.bus, kwinName, "/Scripting", "org.kde.kwin.Scripting", "start", nullptr,
                      &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        xsession::WaitFor(
            [&s] {
                // Handles whatever calls have arrived without blocking, so WaitFor keeps control
                // of the time limit.
                while (g_main_context_iteration(s.context, FALSE)) {
                }
                return s.reported.has_value();
            },
            2s);
    }
    // Done even when starting failed or nothing was reported: the next call loads under the same
    // name again.
    reply = bus::Call(s.bus, kwinName, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                      g_variant_new("(s)", scriptName), &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
    }
    return s.reported;
}

TColor Desk::Pixel(int x, int y) const {
    Shot shot = captureArea(session_->bus, x, y, 1, 1);
    // Takes the answer only if it is exactly one pixel; an empty Shot, or more pixels than one,
    // counts as unreadable.
    if (shot.pixels.size() != 1) {
        return screen::ClrInvalid;
    }
    // The alpha byte is dropped: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99.
    std::uint32_t pixel = shot.pixels.front();
    return RgbColor(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

bool Desk::Save(const std::string& path) const {
    // Saves the monitor that KWin announced first, and no other.
    const screen::cast::Monitor& m = session_->outputs.front()->monitor;
    Shot shot = captureArea(session_->bus, m.x, m.y, m.width, m.height);
    if (shot.pixels.empty()) {
        return false;
    }
    // QImage works on the Shot's memory without copying it, so shot has to outlive the save. No
    // stride is passed because captureArea has already packed the rows, and RGB32 ignores the
    // alpha byte.
    QImage image(reinterpret_cast<const uchar*>(shot.pixels.data()), shot.width, shot.height,
                 QImage::Format_RGB32);
    return image.save(QString::fromStdString(path));
}

void Desk::MoveTo(int x, int y) {
    org_kde_kwin_fake_input_pointer_motion_absolute(session_->input, wl_fixed_from_int(x),
                                                    wl_fixed_from_int(y));
    session_->sync();
    // Until KWin's own stream reports the move, where it reports the pointer at all: the
    // program's streams get it no sooner, and a key pressed before it would act on the old
    // place.
    if (StreamPointer()) {
        // Running out of time is not an error: the move has been sent and handled by KWin, and the
        // caller goes on without the stream's confirmation.
        xsession::WaitFor(
            [this, x, y] {
                std::optional<TPoint> at = StreamPointer();
                return at && at->X == x && at->Y == y;
            },
            2s);
    }
}

void Desk::Click(int x, int y) {
    MoveTo(x, y);
    // As a hand does it: the pointer settles before the press, the press lasts a moment.
    std::this_thread::sleep_for(100ms);
    org_kde_kwin_fake_input_button(session_->input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    // Waits until KWin has handled the press, so that the 50 ms count from there and the two
    // events don't reach it in one batch.
    session_->sync();
    std::this_thread::sleep_for(50ms);
    org_kde_kwin_fake_input_button(session_->input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    session_->sync();
}

void Desk::Key(std::uint32_t keysym, bool pressed) {
    std::uint32_t key = evdevKey(keysym);
    // Throws where a quiet return would let a test go on as if the key had been pressed.
    if (key == 0) {
        throw std::runtime_error("the KDE desk has no key for keysym " + std::to_string(keysym));
    }
    org_kde_kwin_fake_input_keyboard_key(session_->input, key,
                                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                 : WL_KEYBOARD_KEY_STATE_RELEASED);
    session_->sync();
}

bool Desk::StreamHasFrames() const {
    // Looks at the top-left pixel of the first monitor; the capture gives ClrInvalid there as long
    // as it has no picture.
    const screen::cast::Monitor& m = session_->outputs.front()->monitor;
    return session_->capture && session_->capture->Pixel(m.x, m.y) != screen::ClrInvalid;
}

std::optional<TPoint> Desk::StreamPointer() const {
    TPoint at;
    // Gives nullopt both where KWin refused the cast and where the capture does not place the
    // pointer on a shared monitor. MoveTo relies on this to skip its wait.
    if (!session_->capture ||
        session_->capture->Pointer(&at) != screen::cast::PointerReports::Where::Shared) {
        return std::nullopt;
    }
    return at;
}

const std::string& Desk::CastRefused() const {
    return session_->castRefused;
}

namespace {

const char* serviceName(Desk::PortalService which) {
    return which == Desk::PortalService::Backend ? "org.freedesktop.impl.portal.desktop.kde"
                                                 : "org.freedesktop.portal.Desktop";
}

} // namespace

bool Desk::EndPortalSharing(PortalService which) {
    // Looked up anew for each call, since a restarted service has another process. The test for a
    // positive number comes before kill, which would take 0 as the caller's whole process group.
    pid_t pid = bus::ProcessOf(session_->bus, serviceName(which));
    return pid > 0 && kill(pid, SIGTERM) == 0 &&
           xsession::WaitFor(
               [this, which] { return !bus::ProcessOf(session_->bus, serviceName(which)); }, 5s);
}

bool Desk::StartPortalService(PortalService which) {
    std::string error;
    // The bus also answers with success when the service is running already, so calling this twice
    // does no harm.
    GVariant* reply = bus::Call(session_->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "StartServiceByName",
                                g_variant_new("(su)", serviceName(which), 0u), &error);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    // Nothing tells when the backend has bound KWin's screen cast; it takes it within a moment.
    std::this_thread::sleep_for(1s);
    // Asks again after the pause, so a service that started and then exited within that second
    // counts as a failure.
    return bus::ProcessOf(session_->bus, serviceName(which)) > 0;
}

} // namespace kde
