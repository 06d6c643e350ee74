// SPDX-License-Identifier: MIT
// The screen-cast streams against PipeWire remotes that misbehave, with no PipeWire daemon: a
// socket that never answers, one whose other end closes, and streams that cannot connect.
#include "screen/capture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What the capture said, from PipeWire's thread.
struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    std::string ended;
    int endings = 0;
    std::string noted;

    screen::cast::Capture::Said onEnded() {
        return [this](const std::string& why) {
            std::lock_guard lock(mutex);
            ended = why;
            ++endings;
            changed.notify_all();
        };
    }
    screen::cast::Capture::Said onNoted() {
        return [this](const std::string& why) {
            std::lock_guard lock(mutex);
            noted = why;
        };
    }
    bool waitForEnd(std::chrono::seconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return endings > 0; });
    }
};

const std::vector<screen::cast::Monitor> oneMonitor{{42, 0, 0, 1280, 1024}};

TEST(Capture, APipeWireThatNeverAnswersEndsTheStreamsOnce) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Heard heard;
    std::string error;
    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<screen::cast::Capture> capture =
        screen::cast::Capture::Open(ends[0], oneMonitor, heard.onEnded(), heard.onNoted(), &error);
    ASSERT_NE(capture, nullptr) << error;
    // The other end reads nothing and says nothing, as a remote that hangs.
    ASSERT_TRUE(heard.waitForEnd(20s)) << "nothing was said";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s) << "ended before the bound";
    EXPECT_NE(heard.ended.find("does not answer"), std::string::npos) << heard.ended;
    // Said once however long it goes on; the tick still gets answers.
    std::this_thread::sleep_for(2s);
    TPoint at{7, 9};
    EXPECT_EQ(capture->Pointer(&at), screen::cast::PointerReports::Where::NotYet);
    EXPECT_EQ(at.X, 7);
    EXPECT_EQ(capture->Pixel(10, 10), screen::ClrInvalid);
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.endings, 1);
    EXPECT_EQ(heard.noted, "");
    close(ends[1]);
}

TEST(Capture, ARemoteThatClosesEndsTheStreamsAtOnce) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Heard heard;
    std::string error;
    std::unique_ptr<screen::cast::Capture> capture =
        screen::cast::Capture::Open(ends[0], oneMonitor, heard.onEnded(), heard.onNoted(), &error);
    ASSERT_NE(capture, nullptr) << error;
    close(ends[1]);
    ASSERT_TRUE(heard.waitForEnd(20s)) << "nothing was said";
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.endings, 1);
    EXPECT_NE(heard.ended.find("lost"), std::string::npos) << heard.ended;
}

// A client whose PipeWire configuration loads the protocol alone: it reaches the remote, but no
// stream can connect, since nothing exports a stream's node to it.
TEST(Capture, AStreamThatCannotConnectIsLetGoWithTheCapture) {
    char folder[] = "/tmp/horone-pipewire-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string config = std::string(folder) + "/client.conf";
    std::FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("context.modules = [ { name = libpipewire-module-protocol-native } ]\n", file);
    std::fclose(file);
    ASSERT_EQ(setenv("PIPEWIRE_CONFIG_DIR", folder, 1), 0);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Heard heard;
    std::string error;
    const std::vector<screen::cast::Monitor> twoMonitors{{42, 0, 0, 1280, 1024},
                                                         {43, 1280, 0, 800, 600}};
    // Ended and let go of within Open: its PipeWire objects, streams and listeners together.
    EXPECT_EQ(
        screen::cast::Capture::Open(ends[0], twoMonitors, heard.onEnded(), heard.onNoted(), &error),
        nullptr);
    EXPECT_EQ(error, "the screen stream could not be opened");
    close(ends[1]);
    unsetenv("PIPEWIRE_CONFIG_DIR");
    std::remove(config.c_str());
    rmdir(folder);
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.endings, 0) << heard.ended;
}

} // namespace
