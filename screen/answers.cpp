// SPDX-License-Identifier: MIT
#include "answers.h"

#include <glib.h>

#include <cstdlib>

namespace screen::portal {

// Reads the portal's answers out of GLib values, checking type and range before a value is used.
// ResponseOf splits a signal into its code and results; the other two functions look up their
// entry in a results dictionary. References taken along the way are released here, except
// Response::results, which the caller must release.
std::optional<std::string> SessionHandleOf(GVariant* results) {
    GVariant* value = g_variant_lookup_value(results, "session_handle", nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> handle;
    if ((g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
         g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) &&
        g_variant_is_object_path(g_variant_get_string(value, nullptr))) {
        // Copies the text, which belongs to value and may go with the unref below.
        handle = g_variant_get_string(value, nullptr);
    }
    g_variant_unref(value);
    return handle;
}

std::optional<Response> ResponseOf(GVariant* parameters) {
    // The child reads below rely on this shape: a uint32 first, a dictionary second.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
        return std::nullopt;
    }
    Response response;
    GVariant* code = g_variant_get_child_value(parameters, 0);
    response.code = g_variant_get_uint32(code);
    g_variant_unref(code);
    response.results = g_variant_get_child_value(parameters, 1);
    return response;
}

std::vector<cast::Monitor> MonitorsOf(GVariant* results, std::string* why) {
    std::vector<cast::Monitor> monitors;
    GVariant* streams = g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (streams == nullptr) {
        *why = "the desktop portal shared no monitor";
        return monitors;
    }
    std::size_t count = g_variant_n_children(streams);
    if (count > MostStreams) {
        g_variant_unref(streams);
        *why = "the desktop portal shared " + std::to_string(count) +
               " screen streams, more than a desktop has monitors";
        return monitors;
    }
    for (std::size_t i = 0; i < count; ++i) {
        guint32 node = 0;
        GVariant* properties = nullptr;
        // The "@" hands over the dictionary as a new reference, released after both lookups.
        g_variant_get_child(streams, i, "(u@a{sv})", &node, &properties);
        cast::Monitor m;
        m.node = node;
        gint32 a = 0;
        gint32 b = 0;
        if (g_variant_lookup(properties, "position", "(ii)", &a, &b)) {
            m.x = a;
            m.y = b;
        }
        bool sized = g_variant_lookup(properties, "size", "(ii)", &a, &b);
        g_variant_unref(properties);
        // Without a size, a and b may still hold the position, so sized is tested first. The
        // places are widened because -2147483648 has no absolute value in a 32-bit int.
        if (sized && a > 0 && b > 0 && a <= cast::LargestSide && b <= cast::LargestSide &&
            std::abs(static_cast<long>(m.x)) <= FarthestPlace &&
            std::abs(static_cast<long>(m.y)) <= FarthestPlace) {
            m.width = a;
            m.height = b;
            monitors.push_back(m);
        }
    }
    g_variant_unref(streams);
    if (monitors.empty()) {
        *why = "the desktop portal shared no monitor";
    }
    return monitors;
}

} // namespace screen::portal
