// SPDX-License-Identifier: MIT
// Where the program's controls lie in its window, as its form definition (Unit1.dfm) places
// them at 96 dots per inch: for black-box tests that click a control or look at it.
#pragma once

namespace places {

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int centreX() const { return left + width / 2; }
    int centreY() const { return top + height / 2; }
};

// The control of that name; throws where the definition has none.
Place Of(const char* name);

struct Point {
    int x = 0;
    int y = 0;
};
// Its centre, where a person clicks it.
Point Centre(const char* name);

} // namespace places
