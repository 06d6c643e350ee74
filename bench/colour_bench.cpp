// SPDX-License-Identifier: MIT
// The four text forms, as the sampling tick makes them for every sample.
#include "colour/colour.h"

#include <benchmark/benchmark.h>

namespace {

// Colours that change from one call to the next, so nothing is folded away.
TColor nextColour(TColor& c) {
    c = (c + 0x010305) & 0xFFFFFF;
    return c;
}

void BM_ColorDecimalText(benchmark::State& state) {
    TColor c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColorDecimalText(nextColour(c)));
    }
}
BENCHMARK(BM_ColorDecimalText);

void BM_ChannelTexts(benchmark::State& state) {
    TColor c = 0;
    for (auto _ : state) {
        nextColour(c);
        benchmark::DoNotOptimize(ChannelText(RedChannel(c)));
        benchmark::DoNotOptimize(ChannelText(GreenChannel(c)));
        benchmark::DoNotOptimize(ChannelText(BlueChannel(c)));
    }
}
BENCHMARK(BM_ChannelTexts);

void BM_ColorBgrText(benchmark::State& state) {
    TColor c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColorBgrText(nextColour(c)));
    }
}
BENCHMARK(BM_ColorBgrText);

void BM_ColorHtmlText(benchmark::State& state) {
    TColor c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColorHtmlText(nextColour(c)));
    }
}
BENCHMARK(BM_ColorHtmlText);

} // namespace
