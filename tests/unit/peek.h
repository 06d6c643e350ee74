// SPDX-License-Identifier: MIT
// What a user does to the window's real controls and sees on them, for tests of the window
// logic: type into the list, select, check a radio button, click, look at a control's pixels.
// Controls are found by their names in the form definition. One implementation per backend.
#pragma once

#include "colour/colour.h"

#include <string>
#include <vector>

namespace peek {

std::string MemoText(const char* name);
void SetMemoText(const char* name, const std::string& text);
// Selects length characters from start; a negative length selects backwards.
void SelectInMemo(const char* name, int start, int length);
std::string MemoSelection(const char* name);
// Where the caret is, in characters from the start.
int MemoCaret(const char* name);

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
// A label's caption is shown whole: its width fits the text.
bool LabelShowsWholeCaption(const char* name);

} // namespace peek
