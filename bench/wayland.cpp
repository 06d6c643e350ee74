// SPDX-License-Identifier: MIT
// What the program costs and how fast it follows on a GNOME desktop on Wayland, run by
// bench/wayland.sh in a headless session: the first sample after the user allows sharing, the
// latency from a pointer move to the window showing the new colour, and the CPU of the program
// and of mutter with the pointer still and moving. The desk that moves the pointer keeps a
// stream of its own open; mutter's cost is therefore also measured with the desk alone, in the
// same run, as the floor.
//   horone_wayland_bench MUTTER_PID [SECONDS]
#include "process.h"
#include "tools/gnome_desk.h"
#include "tools/xsession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr TColor orange = RgbColor(255, 128, 0);
constexpr TColor navy = RgbColor(18, 52, 86);

double milliseconds(Clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

// CPU % of one core of each process over a phase in which act() runs until the time is up.
std::vector<double> phase(const std::vector<pid_t>& pids, std::chrono::seconds time,
                          const std::function<void(Clock::time_point)>& act) {
    std::vector<double> before;
    for (pid_t pid : pids) {
        before.push_back(bench::CpuSeconds(pid));
    }
    auto start = Clock::now();
    act(start + time);
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> percent;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        percent.push_back(100 * (bench::CpuSeconds(pids[i]) - before[i]) / wall);
    }
    return percent;
}

void still(Clock::time_point until) {
    std::this_thread::sleep_until(until);
}

// The pointer along the navy stripe, one pixel every 50 ms: only the position changes.
std::function<void(Clock::time_point)> moving(gnome::Desk& desk) {
    return [&desk](Clock::time_point until) {
        for (int step = 0; Clock::now() < until; ++step) {
            desk.MoveTo(400 + step % 200, 800);
            std::this_thread::sleep_for(50ms);
        }
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MUTTER_PID [SECONDS]\n", argv[0]);
        return 2;
    }
    auto mutter = static_cast<pid_t>(std::atoi(argv[1]));
    std::chrono::seconds seconds(argc > 2 ? std::atoi(argv[2]) : 15);
    std::string error;
    std::unique_ptr<gnome::Desk> desk = gnome::Desk::Open(&error);
    if (!desk) {
        std::fprintf(stderr, "no desk: %s\n", error.c_str());
        return 1;
    }
    xsession::Program stripes(
        {"/usr/bin/python3", HORONE_STRIPES},
        {"GDK_BACKEND=wayland", std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR")});
    int nudge = 0;
    if (!xsession::WaitFor(
            [&] {
                desk->MoveTo(200 + ++nudge % 2, 800);
                return desk->Pixel(160, 900) == orange;
            },
            20s)) {
        std::fprintf(stderr, "the test window did not appear\n");
        return 1;
    }

    std::vector<double> floor = phase({mutter}, seconds, still);
    std::vector<double> floorMoving = phase({mutter}, seconds, moving(*desk));
    desk->MoveTo(200, 800);

    auto started = Clock::now();
    xsession::Program program({HORONE_PROGRAM});
    Display* display = XOpenDisplay(nullptr);
    Window window = xsession::MappedClientOf(display, program.pid(), 20s);
    if (!desk->AnswerPortalDialog(gnome::Answer::AllowWithPointer, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto allowed = Clock::now();
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    // The swatch, as the desk sees the screen.
    auto swatch = [&] {
        return desk->Pixel(left + 36, top + 39);
    };
    desk->MoveTo(200, 800);
    auto shows = [&](TColor colour, std::chrono::milliseconds limit) {
        return xsession::WaitFor([&] { return swatch() == colour; }, limit);
    };
    if (!shows(orange, 10s)) {
        std::fprintf(stderr, "the program did not show the Wayland window's colour\n");
        return 1;
    }
    double firstSample = milliseconds(Clock::now() - allowed);

    // Pointer move to the window showing the new colour, as the desk sees it: the desk's own
    // frames come at most 20 a second, so this is an upper bound.
    std::vector<double> latencies;
    for (int i = 0; i < 21; ++i) {
        TColor target = i % 2 == 0 ? navy : orange;
        auto moved = Clock::now();
        desk->MoveTo(i % 2 == 0 ? 500 : 200, 800);
        if (shows(target, 2s)) {
            latencies.push_back(milliseconds(Clock::now() - moved));
        }
        std::this_thread::sleep_for(130ms);
    }

    std::vector<double> still2 = phase({program.pid(), mutter}, seconds, still);
    std::vector<double> moving2 = phase({program.pid(), mutter}, seconds, moving(*desk));

    std::printf("start to the dialog's answer: %.0f ms; Share to the first Wayland sample shown: "
                "%.0f ms\n",
                milliseconds(allowed - started), firstSample);
    std::printf("pointer move to the new colour shown: median %.0f ms (%.0f to %.0f, %zu moves)\n",
                bench::Median(latencies),
                latencies.empty() ? 0 : *std::min_element(latencies.begin(), latencies.end()),
                latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()),
                latencies.size());
    std::printf("%lld s each phase        program   mutter   (mutter with the desk alone)\n",
                static_cast<long long>(seconds.count()));
    std::printf("  pointer still        %5.2f %%  %5.2f %%  (%5.2f %%)\n", still2[0], still2[1],
                floor[0]);
    std::printf("  pointer moving       %5.2f %%  %5.2f %%  (%5.2f %%)\n", moving2[0], moving2[1],
                floorMoving[0]);
    XCloseDisplay(display);
    return 0;
}
