// SPDX-License-Identifier: MIT
// Start-up time: from exec to the program's first painted window, over several runs.
//   horone_startup RUNS PROGRAM [ARGUMENT...]
// A window manager must be running: the window is the one of the started process in its client
// list. It counts as painted once the pixel just inside its top-left corner shows the form's
// colour, read from the screen.
#include "app/unit1_dfm.h"
#include "colour/colour.h"
#include "screen/screen.h"
#include "screen/screen_x11.h"
#include "vcl/formdef.h"

#include "tools/xsession.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

bool showsColour(Display* display, Window window, TColor colour) {
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 1, 1, &x, &y, &child);
    return screen::GetScreenPixel(x, y) == colour;
}

pid_t start(char** command) {
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

struct Run {
    double mapped = 0;
    double painted = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    Display* display = screen::ServicesXDisplay();
    if (display == nullptr) {
        std::fprintf(stderr, "%s: no X display\n", argv[0]);
        return 1;
    }
    const vcl::FormDesign form = vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    const TColor colour = ResolveColor(form.color);
    const int runs = std::atoi(argv[1]);
    const auto limit = std::chrono::seconds(30);

    std::vector<double> mapped;
    std::vector<double> painted;
    for (int run = 1; run <= runs; ++run) {
        Clock::time_point begun = Clock::now();
        pid_t pid = start(argv + 2);
        Window window = None;
        Run times;
        while (Clock::now() - begun < limit) {
            if (window == None) {
                window = xsession::ClientOf(display, pid);
                if (window != None) {
                    times.mapped = Milliseconds(Clock::now() - begun).count();
                }
            }
            if (window != None && showsColour(display, window, colour)) {
                times.painted = Milliseconds(Clock::now() - begun).count();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        stop(pid);
        if (times.painted == 0) {
            std::fprintf(stderr, "run %d: no painted window within %lld s\n", run,
                         static_cast<long long>(limit.count()));
            return 1;
        }
        std::printf("run %2d: window listed %7.1f ms, painted %7.1f ms\n", run, times.mapped,
                    times.painted);
        mapped.push_back(times.mapped);
        painted.push_back(times.painted);
        // Let the window manager forget the window before the next run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::printf("median of %d: window listed %.1f ms, painted %.1f ms\n", runs, median(mapped),
                median(painted));
    return 0;
}
