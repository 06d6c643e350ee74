// SPDX-License-Identifier: MIT
// Calls on the session bus for the desks of the Wayland tests: a method call that waits a
// bounded time, and the process behind a name.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <string>

namespace bus {

// Calls a method and waits up to five seconds; the reply, or nullptr with error set.
GVariant* Call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, std::string* error);

// The process behind a name on the bus; 0 where nobody has it.
pid_t ProcessOf(GDBusConnection* bus, const char* name);

} // namespace bus
