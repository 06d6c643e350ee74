// SPDX-License-Identifier: MIT
#include "session_bus.h"

namespace bus {

// The caller owns the reply and must unref it. On failure the text is written through error, which
// must therefore point to a string; on success that string is left as it was.
GVariant* Call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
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

// Asks the bus daemon itself, which answers with an error for a name without an owner. Every
// failed call ends as 0, its reason dropped.
pid_t ProcessOf(GDBusConnection* bus, const char* name) {
    std::string ignored;
    GVariant* reply =
        Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetConnectionUnixProcessID", g_variant_new("(s)", name), &ignored);
    if (reply == nullptr) {
        return 0;
    }
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return static_cast<pid_t>(pid);
}

} // namespace bus
