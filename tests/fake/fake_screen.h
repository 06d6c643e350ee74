// SPDX-License-Identifier: MIT
// A screen for unit tests, linked in place of the platform's backend: the test sets the pointer
// and the pixels, and reads back what the program did with them. Key states come from the real
// key-state table, fed with NoteKeyEvent.
#pragma once

#include "screen/screen.h"

#include <cstdint>
#include <functional>
#include <vector>

struct FakeScreen {
    TPoint pointer;
    // False: GetCursorPos fails and leaves its point alone.
    bool pointerReadable = true;
    // The screen's extent; SetCursorPos keeps the pointer inside, as the platforms do.
    int left = 0;
    int top = 0;
    int width = 1920;
    int height = 1080;
    // The colour at a point; ClrInvalid everywhere unless set.
    std::function<TColor(int x, int y)> pixel;

    // What the program asked.
    std::vector<TPoint> pixelReads;
    std::vector<TPoint> moves;
};

// The one fake, reset to its defaults (and every key up) by ResetFakeScreen.
FakeScreen& Fake();
void ResetFakeScreen();
