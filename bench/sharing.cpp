// SPDX-License-Identifier: MIT
// What the program's screen sharing costs the desktop on Wayland, run by bench/sharing.sh in a
// headless GNOME session: the CPU of mutter and of XWayland, and the frames a second of a window
// that changes its whole picture at every frame, as a video does, while the program shares the
// screen, beside the same with the program stopped (SIGSTOP: its stream is still there but takes
// no frame, and its window does not change) and with no program at all. The program's own CPU is
// given beside. Three states: the pointer still over a still screen, the pointer moving over it
// (only the program's window changes), and the pointer still over the video. Several programs
// (a build before a change and after it) take turns, round by round, in the same session.
// With HORONE_PROFILES naming a folder, each phase of the first round is run once more, with
// perf recording mutter's call stacks into that folder.
//   horone_sharing_bench MUTTER_PID SECONDS ROUNDS NAME=PROGRAM...
#include "process.h"
#include "tools/gnome_desk.h"
#include "tools/xsession.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr TColor orange = RgbColor(255, 128, 0);

// The frames that bench/movie.py has drawn so far.
long framesDrawn(const std::string& counter) {
    std::ifstream file(counter);
    long frames = 0;
    file >> frames;
    return frames;
}

// What one phase measured: % of one core, and the video's frames a second.
struct Figures {
    double mutter = 0;
    double xwayland = 0;
    double program = 0;
    double frames = 0;
};

enum class State { Still, Moving, Video };
constexpr State states[] = {State::Still, State::Moving, State::Video};
const char* nameOf(State state) {
    switch (state) {
    case State::Still:
        return "pointer still";
    case State::Moving:
        return "pointer moving";
    case State::Video:
        return "video";
    }
    return "";
}

struct Bench {
    pid_t mutter = 0;
    pid_t xwayland = 0;
    std::chrono::seconds seconds{10};
    std::string counter; // the video's frame counter, while it runs
    gnome::Desk* desk = nullptr;
    // Where perf's profiles of mutter go (none where empty), and who the phases being profiled
    // are of: a program sharing, stopped, or none.
    std::string profiles;
    std::string profiled;

    // The pointer where each state keeps it: on the stripes window's orange stripe, or on the
    // video in the middle of the monitor.
    void rest(State state) const {
        if (state == State::Video) {
            desk->MoveTo(desk->Width() / 2, desk->Height() / 2);
        } else {
            desk->MoveTo(desk->Width() / 8, desk->Height() * 7 / 8);
        }
    }

    // What a state does for the phase's time: the pointer kept still, or moved along the
    // orange stripe a pixel every 50 ms (only the position changes).
    void act(State state) const {
        auto start = Clock::now();
        auto until = start + seconds;
        if (state == State::Moving) {
            for (int step = 0; Clock::now() < until; ++step) {
                desk->MoveTo(desk->Width() / 16 + step % 100, desk->Height() * 7 / 8);
                std::this_thread::sleep_until(start + (step + 1) * 50ms);
            }
        } else {
            std::this_thread::sleep_until(until);
        }
    }

    Figures phase(State state, pid_t program) const {
        rest(state);
        std::this_thread::sleep_for(1s); // what the last move set off settles
        // Mutter's and XWayland's time counts every thread, those that ended too (llvmpipe's come
        // and go); the program's threads stay, and its fraction of a per cent needs schedstat.
        double mutterBefore = bench::CpuSeconds(mutter);
        double xwaylandBefore = bench::CpuSeconds(xwayland);
        double programBefore = program > 0 ? bench::ThreadSeconds(program) : 0;
        long framesBefore = counter.empty() ? 0 : framesDrawn(counter);
        auto start = Clock::now();
        act(state);
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        Figures figures;
        figures.mutter = 100 * (bench::CpuSeconds(mutter) - mutterBefore) / wall;
        figures.xwayland = 100 * (bench::CpuSeconds(xwayland) - xwaylandBefore) / wall;
        figures.program =
            program > 0 ? 100 * (bench::ThreadSeconds(program) - programBefore) / wall : 0;
        figures.frames =
            counter.empty() ? 0 : static_cast<double>(framesDrawn(counter) - framesBefore) / wall;
        if (!profiles.empty()) {
            profile(state);
        }
        return figures;
    }

    // The same state once more with perf recording mutter's call stacks, not measured: perf's
    // own sampling costs mutter time. Into PROFILES/SIZE-WHO-STATE.data.
    void profile(State state) const {
        std::string name = profiles + "/" + std::to_string(desk->Width()) + "x" +
                           std::to_string(desk->Height()) + "-" + profiled + "-" +
                           (state == State::Still    ? "still"
                            : state == State::Moving ? "moving"
                                                     : "video") +
                           ".data";
        xsession::Program perf({"/usr/bin/perf", "record", "--quiet", "--call-graph", "dwarf,16384",
                                "-F", "250", "-p", std::to_string(mutter), "-o", name});
        std::this_thread::sleep_for(500ms); // perf attached
        act(state);
        kill(perf.pid(), SIGINT);
        perf.WaitForExit(30s);
    }
};

// What a native Wayland window of the session's needs of its environment.
std::vector<std::string> waylandClient() {
    return {"GDK_BACKEND=wayland",
            std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR")};
}

// The video full screen, until it is destroyed; its frame counter in the bench's.
class Video {
public:
    explicit Video(Bench& bench) : bench_(bench) {
        std::string counter = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/horone-movie";
        window_ = std::make_unique<xsession::Program>(
            std::vector<std::string>{"/usr/bin/python3", HORONE_MOVIE, counter}, waylandClient());
        long first = 0;
        xsession::WaitFor([&] { return (first = framesDrawn(counter)) > 0; }, 20s);
        // Drawing at its own pace: some frames past its first.
        xsession::WaitFor([&] { return framesDrawn(counter) > first + 30; }, 20s);
        bench_.counter = counter;
    }
    ~Video() {
        bench_.counter.clear();
        window_.reset();
    }
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

private:
    Bench& bench_;
    std::unique_ptr<xsession::Program> window_;
};

using Phases = std::map<State, std::vector<Figures>>;

// The program started and sharing: the portal's dialog answered, and the program's swatch
// showing the stripe under the pointer, as a new desk sees it. The desk then lets go of its
// own stream and only moves the pointer. False, with why said, where it does not come so far.
bool startSharing(Bench& bench, xsession::Program& program, std::unique_ptr<gnome::Desk>* desk) {
    std::string error;
    *desk = gnome::Desk::Open(&error);
    if (!*desk) {
        std::fprintf(stderr, "no desk: %s\n", error.c_str());
        return false;
    }
    bench.desk = desk->get();
    Display* display = XOpenDisplay(nullptr);
    Window window = xsession::MappedClientOf(display, program.pid(), 20s);
    bool shown = false;
    if (window == 0) {
        std::fprintf(stderr, "the program's window did not appear\n");
    } else if (!(*desk)->AnswerPortalDialog(gnome::Answer::AllowWithPointer, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
    } else {
        int left = 0;
        int top = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top,
                              &child);
        bench.rest(State::Still);
        shown =
            xsession::WaitFor([&] { return (*desk)->Pixel(left + 36, top + 39) == orange; }, 10s);
        if (!shown) {
            std::fprintf(stderr, "the program did not show the colour under the pointer\n");
        }
    }
    XCloseDisplay(display);
    (*desk)->Unwatch();
    return shown;
}

// One program's turn: its phases sharing, then the same with it stopped.
bool turn(Bench& bench, const std::string& name, const std::string& path, Phases* sharing,
          Phases* stopped) {
    xsession::Program program({path});
    std::unique_ptr<gnome::Desk> desk;
    if (!startSharing(bench, program, &desk)) {
        return false;
    }
    bench.profiled = name;
    (*sharing)[State::Still].push_back(bench.phase(State::Still, program.pid()));
    (*sharing)[State::Moving].push_back(bench.phase(State::Moving, program.pid()));
    {
        Video video(bench);
        (*sharing)[State::Video].push_back(bench.phase(State::Video, program.pid()));
        // Stopped once, to the end of its turn: a program woken after seconds would find its
        // stream's watch overdue.
        kill(program.pid(), SIGSTOP);
        bench.profiled = name + "-stopped";
        (*stopped)[State::Video].push_back(bench.phase(State::Video, 0));
    }
    (*stopped)[State::Moving].push_back(bench.phase(State::Moving, 0));
    (*stopped)[State::Still].push_back(bench.phase(State::Still, 0));
    kill(program.pid(), SIGCONT);
    if (!program.Stderr().empty()) {
        std::printf("  %s said: %s", path.c_str(), program.Stderr().c_str());
    }
    return true;
}

// The same three states with no program, the desk alone moving the pointer.
void alone(Bench& bench, Phases* none) {
    std::string error;
    std::unique_ptr<gnome::Desk> desk = gnome::Desk::Open(&error);
    if (!desk) {
        return;
    }
    bench.desk = desk.get();
    desk->Unwatch();
    bench.profiled = "none";
    (*none)[State::Still].push_back(bench.phase(State::Still, 0));
    (*none)[State::Moving].push_back(bench.phase(State::Moving, 0));
    Video video(bench);
    (*none)[State::Video].push_back(bench.phase(State::Video, 0));
}

// field: which of the figures, as a member of Figures.
template <typename Field> double medianOf(const std::vector<Figures>& runs, Field field) {
    std::vector<double> values;
    for (const Figures& figures : runs) {
        values.push_back(std::invoke(field, figures));
    }
    return bench::Median(values);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s MUTTER_PID SECONDS ROUNDS NAME=PROGRAM...\n", argv[0]);
        return 2;
    }
    Bench bench;
    bench.mutter = static_cast<pid_t>(std::atoi(argv[1]));
    bench.xwayland = bench::ChildNamed(bench.mutter, "Xwayland"); // mutter starts it
    bench.seconds = std::chrono::seconds(std::atoi(argv[2]));
    int rounds = std::atoi(argv[3]);
    std::vector<std::pair<std::string, std::string>> programs;
    for (int i = 4; i < argc; ++i) {
        std::string named = argv[i];
        std::size_t equals = named.find('=');
        programs.emplace_back(named.substr(0, equals), named.substr(equals + 1));
    }

    // The still screen: the stripes window, maximised.
    std::string error;
    std::unique_ptr<gnome::Desk> desk = gnome::Desk::Open(&error);
    if (!desk) {
        std::fprintf(stderr, "no desk: %s\n", error.c_str());
        return 1;
    }
    bench.desk = desk.get();
    xsession::Program stripes({"/usr/bin/python3", HORONE_STRIPES}, waylandClient());
    if (!xsession::WaitFor(
            [&] {
                bench.rest(State::Still);
                return desk->Pixel(desk->Width() / 8, desk->Height() * 7 / 8) == orange;
            },
            20s)) {
        std::fprintf(stderr, "the stripes window did not appear\n");
        return 1;
    }
    int width = desk->Width();
    int height = desk->Height();
    desk.reset();

    std::map<std::string, Phases> sharing;
    std::map<std::string, Phases> stopped;
    Phases none;
    // Profiles in the first round only, where asked for.
    const char* profiles = std::getenv("HORONE_PROFILES");
    for (int round = 0; round < rounds; ++round) {
        bench.profiles = round == 0 && profiles != nullptr ? profiles : "";
        alone(bench, &none);
        // Each round in the other order, so that neither always follows the other.
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const auto& [name, path] = programs[round % 2 == 0 ? i : programs.size() - 1 - i];
            if (!turn(bench, name, path, &sharing[name], &stopped[name])) {
                return 1;
            }
        }
    }

    std::printf("one %dx%d monitor; medians of %d rounds of %lld s a phase; CPU in %% of one "
                "core\n",
                width, height, rounds, static_cast<long long>(bench.seconds.count()));
    std::printf("%-15s %-8s %21s %15s %8s %17s\n", "", "", "mutter", "Xwayland", "program",
                "video frames/s");
    std::printf("%-15s %-8s %7s %7s %6s %7s %7s %8s %8s %8s\n", "state", "program", "sharing",
                "stopped", "ratio", "sharing", "stopped", "sharing", "sharing", "stopped");
    for (State state : states) {
        for (const auto& [name, path] : programs) {
            const std::vector<Figures>& on = sharing[name][state];
            const std::vector<Figures>& off = stopped[name][state];
            double mutterOn = medianOf(on, &Figures::mutter);
            double mutterOff = medianOf(off, &Figures::mutter);
            char ratio[16] = "-";
            // Below half a per cent the floor is the noise of a few wakeups.
            if (mutterOff >= 0.5) {
                std::snprintf(ratio, sizeof ratio, "%.2f", mutterOn / mutterOff);
            }
            std::printf("%-15s %-8s %7.1f %7.1f %6s %7.1f %7.1f %8.2f", nameOf(state), name.c_str(),
                        mutterOn, mutterOff, ratio, medianOf(on, &Figures::xwayland),
                        medianOf(off, &Figures::xwayland), medianOf(on, &Figures::program));
            if (state == State::Video) {
                std::printf(" %8.1f %8.1f", medianOf(on, &Figures::frames),
                            medianOf(off, &Figures::frames));
            }
            std::printf("\n");
        }
    }
    std::printf("no program: mutter %.1f %% still, %.1f %% moving, %.1f %% under the video at "
                "%.1f frames/s\n",
                medianOf(none[State::Still], &Figures::mutter),
                medianOf(none[State::Moving], &Figures::mutter),
                medianOf(none[State::Video], &Figures::mutter),
                medianOf(none[State::Video], &Figures::frames));
    return 0;
}
