// SPDX-License-Identifier: MIT
// The floor of the sampling tick: the screen services' two reads, the pointer and the pixel
// under it, 20 times a second, and nothing else. bench/idle.sh measures it beside the program.
#include "screen/screen.h"

#include <chrono>
#include <thread>

int main() {
    using namespace std::chrono_literals;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        next += 50ms;
        std::this_thread::sleep_until(next);
        TPoint point;
        if (screen::GetCursorPos(&point)) {
            screen::GetScreenPixel(point.X, point.Y);
        }
    }
}
