// SPDX-License-Identifier: MIT
#include "fake_screen.h"

#include "screen/keystate.h"

#include <algorithm>

namespace {
// The one screen behind the functions below, which read it and record calls in it, so state
// carries over between tests until ResetFakeScreen.
FakeScreen fake;
}

FakeScreen& Fake() {
    return fake;
}

void ResetFakeScreen() {
    fake = FakeScreen{};
    screen::NoteWindowDeactivated();
}

namespace screen {

bool GetCursorPos(TPoint* point) {
    if (!fake.pointerReadable) {
        return false;
    }
    *point = fake.pointer;
    return true;
}

bool SetCursorPos(int x, int y) {
    fake.moves.push_back({x, y});
    // On the default screen a move to x 5000 is recorded as 5000 but puts the pointer at 1919.
    fake.pointer.X = std::clamp(x, fake.left, fake.left + fake.width - 1);
    fake.pointer.Y = std::clamp(y, fake.top, fake.top + fake.height - 1);
    return true;
}

TColor GetScreenPixel(int x, int y) {
    fake.pixelReads.push_back({x, y});
    return fake.pixel ? fake.pixel(x, y) : ClrInvalid;
}

} // namespace screen
