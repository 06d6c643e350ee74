// SPDX-License-Identifier: MIT
// The real window on the X server: the sampling tick with its repaints, beside the two round
// trips that it cannot do without, and the list's append at growing lengths.
#include "app/Unit1.h"
#include "screen/screen.h"
#include "screen/screen_x11.h"
#include "tools/qt_widgets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>

#include <memory>

namespace {

// Made with the window, and never destroyed: it watches until the end.
qtwidgets::PaintRecorder* painted = nullptr;
// Made by the first benchmark that needs it, gone before Qt is (see main).
std::unique_ptr<TForm1> shownForm;
bool triedWindow = false;

// One shown window for all benchmarks, on the screen before the first is timed; null without
// a display.
TForm1* window() {
    if (!triedWindow && screen::ServicesXDisplay() != nullptr) {
        Application->Initialize();
        shownForm = std::make_unique<TForm1>();
        shownForm->Timer1->SetEnabled(false);
        shownForm->Timer2->SetEnabled(false);
        shownForm->Show();
        QWindow* shown = QApplication::topLevelWidgets().value(0)->windowHandle();
        QElapsedTimer waited;
        waited.start();
        while (!shown->isExposed() && waited.elapsed() < 5000) {
            QApplication::processEvents();
        }
        painted = new qtwidgets::PaintRecorder;
    }
    triedWindow = true;
    return shownForm.get();
}

void countPaints(benchmark::State& state, long before) {
    state.counters["paints/tick"] = benchmark::Counter(
        static_cast<double>(painted->Count() - before) / static_cast<double>(state.iterations()));
}

void BM_TwoRoundTrips(benchmark::State& state) {
    if (window() == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        XSync(screen::ServicesXDisplay(), False);
        XSync(screen::ServicesXDisplay(), False);
    }
}
BENCHMARK(BM_TwoRoundTrips);

// One tick an iteration, run as the timer runs it (its repaints painted as it returns), the
// server idle when it begins, as with the program's 50 ms between ticks. With the pointer still
// nothing changes; moved before every tick, the position does, and the colour where the screen
// below the pointer changes.
void samplingTick(benchmark::State& state, bool moving) {
    if (window() == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    auto* timer = QApplication::topLevelWidgets().value(0)->findChild<QTimer*>("Timer1");
    screen::SetCursorPos(20, 20);
    int x = 0;
    long before = painted->Count();
    for (auto _ : state) {
        state.PauseTiming();
        if (moving) {
            x = (x + 1) % 400;
            screen::SetCursorPos(x, 700);
        }
        XSync(screen::ServicesXDisplay(), False);
        state.ResumeTiming();
        QMetaObject::invokeMethod(timer, "timeout");
    }
    countPaints(state, before);
}

void BM_SamplingTickStill(benchmark::State& state) {
    samplingTick(state, false);
}
BENCHMARK(BM_SamplingTickStill);

void BM_SamplingTickMoving(benchmark::State& state) {
    samplingTick(state, true);
}
BENCHMARK(BM_SamplingTickMoving);

// One capture appended to a list that already holds range(0) lines.
void BM_AppendLine(benchmark::State& state) {
    TForm1* form = window();
    if (form == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    form->Button1Click();
    const std::string line = "X-1234:Y-567 : #BFBF00";
    for (int64_t i = 0; i < state.range(0); ++i) {
        form->Memo1->AppendLine(line);
    }
    for (auto _ : state) {
        form->Memo1->AppendLine(line);
    }
    form->Button1Click();
}
BENCHMARK(BM_AppendLine)->Arg(100)->Arg(10000)->Arg(100000)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    // Qt must be gone before the program's static objects are, so the window and the
    // application object live in main.
    TApplication application;
    Application = &application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shownForm.reset();
    return 0;
}
