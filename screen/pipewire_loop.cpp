// SPDX-License-Identifier: MIT
#include "pipewire_loop.h"

#include <pipewire/pipewire.h>

#include <mutex>
#include <unistd.h>

namespace screen::pipewire {

// Returns with the loop's lock held and its thread not yet running, so the caller can set up its
// objects before any callback; Start then lets go. The socket is taken on failure too, and error
// must not be null.
std::unique_ptr<Connection> Connection::Open(const char* threadName, int socket,
                                             std::string* error) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    std::unique_ptr<Connection> connection(new Connection);
    Connection& c = *connection;
    c.thread_ = socket < 0 ? nullptr : pw_thread_loop_new(threadName, nullptr);
    if (c.thread_ == nullptr) {
        if (socket >= 0) {
            ::close(socket);
        }
        *error = "PipeWire's thread could not be started";
        return nullptr;
    }
    pw_thread_loop_lock(c.thread_);
    c.locked_ = true;
    c.context_ = pw_context_new(pw_thread_loop_get_loop(c.thread_), nullptr, 0);
    // The core takes the socket, even where it can't connect over it.
    c.core_ =
        c.context_ != nullptr ? pw_context_connect_fd(c.context_, socket, nullptr, 0) : nullptr;
    if (c.core_ == nullptr) {
        // Without a context nothing has taken the socket, so it is closed here. The returning
        // connection's destructor unlocks and frees the rest.
        if (c.context_ == nullptr) {
            ::close(socket);
        }
        *error = "PipeWire could not be reached";
        return nullptr;
    }
    return connection;
}

Connection::~Connection() {
    if (thread_ == nullptr) {
        return;
    }
    // The thread ends first, so no callback runs while the core, the context and then the loop
    // under them go.
    Stop();
    if (core_ != nullptr) {
        pw_core_disconnect(core_);
    }
    if (context_ != nullptr) {
        pw_context_destroy(context_);
    }
    pw_thread_loop_destroy(thread_);
}

pw_loop* Connection::Loop() const {
    return pw_thread_loop_get_loop(thread_);
}

// The new thread waits for the lock until the unlock below, which happens even when starting
// failed.
bool Connection::Start() {
    const bool started = pw_thread_loop_start(thread_) == 0;
    locked_ = false;
    pw_thread_loop_unlock(thread_);
    return started;
}

void Connection::Stop() {
    // Stopping joins the thread, which may need the lock to finish: a caller still holding a Lock
    // would deadlock.
    if (locked_) {
        locked_ = false;
        pw_thread_loop_unlock(thread_);
    }
    pw_thread_loop_stop(thread_);
}

Connection::Lock::Lock(const Connection& connection) : thread_(connection.thread_) {
    pw_thread_loop_lock(thread_);
}

Connection::Lock::~Lock() {
    pw_thread_loop_unlock(thread_);
}

} // namespace screen::pipewire
