// SPDX-License-Identifier: MIT
// What a user does to the window's real controls and sees on them, for tests of the window
// logic: type into the list, select, check a radio button, click, look at a control's pixels.
// Controls are found by their names in the form definition. One implementation per backend.
#pragma once

#include "colour/colour.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace user {

std::string MemoText(const char* name);
void SetMemoText(const char* name, const std::string& text);
// Selects length characters from start; a negative length selects backwards.
void SelectInMemo(const char* name, int start, int length);
std::string MemoSelection(const char* name);
// Where the caret is, in characters from the start.
int MemoCaret(const char* name);
// Types text at the caret, as keys do; a line break is Enter.
void TypeInMemo(const char* name, const std::string& text);
// Ctrl+Z in the list.
void UndoInMemo(const char* name);
// The first line wholly in view, counting from 0, and how many lines are.
int MemoFirstVisibleLine(const char* name);
int MemoVisibleLineCount(const char* name);
// Scrolls so that the line, counting from 0, is the first in view.
void ScrollMemoTo(const char* name, int line);
// How far the list's view is scrolled to the right, in pixels.
int MemoScrolledAcross(const char* name);

void SelectAllInEdit(const char* name);
std::string EditSelection(const char* name);

void CheckRadio(const char* name);
void Click(const char* name);

// The names of the controls that Tab visits, in order, from the first.
std::vector<std::string> TabStops();
// The name of the control that has the window's keyboard focus, or "".
std::string FocusedControl();

// The colour painted at the middle of a control.
TColor PaintedColour(const char* name);
// The colour the form paints at a point of its client area, below its controls.
TColor FormColourAt(int x, int y);
// The colour that shows at a point of the form's client area, the frames and faces of its
// controls included.
TColor ShownColourAt(int x, int y);
struct Rect {
    int left = 0;
    int top = 0;
    // One past the last column and row.
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(const Rect& other) const {
        return other.left >= left && other.top >= top && other.right <= right &&
               other.bottom <= bottom;
    }
};
// What the ink checks count as painted: a pixel well apart from the background, so that the
// faint edge that smoothing leaves of a glyph does not count.
inline bool IsInk(TColor pixel, TColor background) {
    int distance = 0;
    for (int shift : {0, 8, 16}) {
        int a = (pixel >> shift) & 0xFF;
        int b = (background >> shift) & 0xFF;
        distance += a > b ? a - b : b - a;
    }
    return distance > 96;
}
// Lets the window's loop run until it has nothing left to do, as it does between ticks: what
// waits to be painted is painted.
void Idle();
// What the window shows of a control's place now, pixel by pixel, row by row.
std::vector<TColor> Shown(const char* name);
// Paints the whole control again now, as an exposure of it would.
void RepaintWhole(const char* name);
// Runs one tick of the named timer as the timer itself runs it, and tells how often each control
// was painted by the time the tick was over, before the window took any other event, by name;
// controls that were not painted are left out.
std::map<std::string, int> PaintsInTick(const char* timer);
// Where a control lies in the form's client area.
Rect Place(const char* name);
// Where the frame of the one form that is shown lies on the screen.
Rect ShownFormFrame();
// Where a label paints its caption's ink when nothing clips it, in the form's client area.
Rect CaptionInk(const char* name);

} // namespace user
