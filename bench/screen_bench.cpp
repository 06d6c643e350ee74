// SPDX-License-Identifier: MIT
// The X11 screen services beside a bare round trip on the same connection: each service needs
// one round trip, and a sample (pointer, then the pixel there) needs two.
#include "screen/screen.h"
#include "screen/screen_x11.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

namespace {

bool haveDisplay(benchmark::State& state) {
    if (screen::ServicesXDisplay() == nullptr) {
        state.SkipWithError("no X display");
        return false;
    }
    return true;
}

void BM_X11RoundTrip(benchmark::State& state) {
    if (!haveDisplay(state)) {
        return;
    }
    for (auto _ : state) {
        XSync(screen::ServicesXDisplay(), False);
    }
}
BENCHMARK(BM_X11RoundTrip);

void BM_GetCursorPos(benchmark::State& state) {
    if (!haveDisplay(state)) {
        return;
    }
    TPoint point;
    for (auto _ : state) {
        screen::GetCursorPos(&point);
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_GetCursorPos);

void BM_GetScreenPixel(benchmark::State& state) {
    if (!haveDisplay(state)) {
        return;
    }
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen::GetScreenPixel(x, 10));
        x = (x + 1) % 64;
    }
}
BENCHMARK(BM_GetScreenPixel);

void BM_PointerThenPixel(benchmark::State& state) {
    if (!haveDisplay(state)) {
        return;
    }
    for (auto _ : state) {
        TPoint point;
        screen::GetCursorPos(&point);
        benchmark::DoNotOptimize(screen::GetScreenPixel(point.X, point.Y));
    }
}
BENCHMARK(BM_PointerThenPixel);

} // namespace
