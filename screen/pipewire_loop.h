// SPDX-License-Identifier: MIT
// A connection to PipeWire on a thread of its own: a thread loop, its context, and a core
// connected over a socket, made and let go as one. The program's screen streams run on one, and
// so do the tests' own streams. It holds no stream: its owner adds them, under its lock, and
// destroys them after Stop, before the connection goes.
#pragma once

#include <memory>
#include <string>

struct pw_context;
struct pw_core;
struct pw_loop;
struct pw_thread_loop;

namespace screen::pipewire {

class Connection {
public:
    // A connection over the socket, which it takes whatever happens, with its loop locked for
    // the owner's setup and not yet running; nullptr, with error set, where PipeWire can't be
    // reached.
    static std::unique_ptr<Connection> Open(const char* threadName, int socket, std::string* error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    pw_core* Core() const { return core_; }
    pw_loop* Loop() const;
    // Starts the thread and lets go of the setup's lock; false where the thread can't start.
    bool Start();
    // Ends the thread: from then on the owner may destroy what it added, on its own thread.
    void Stop();

    // The loop's lock, for what another thread does on it while it runs.
    class Lock {
    public:
        explicit Lock(const Connection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pw_thread_loop* thread_;
    };

private:
    Connection() = default;

    pw_thread_loop* thread_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    bool locked_ = false;
};

} // namespace screen::pipewire
