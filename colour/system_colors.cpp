// SPDX-License-Identifier: MIT
#include "colour.h"

#include <iterator>

namespace {

// Answers a system colour's index from a fixed table, built at compile time through RgbColor so
// that its entries share TColor's byte order: rgb(0, 120, 215) is stored as 0xD77800.
constexpr std::uint32_t rgb(unsigned red, unsigned green, unsigned blue) {
    return static_cast<std::uint32_t>(RgbColor(red, green, blue));
}

// Indexed by COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30).
constexpr std::uint32_t defaults[] = {
    rgb(200, 200, 200), rgb(0, 0, 0),       rgb(153, 180, 209), rgb(191, 205, 219),
    rgb(240, 240, 240), rgb(255, 255, 255), rgb(100, 100, 100), rgb(0, 0, 0),
    rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(180, 180, 180), rgb(244, 247, 252),
    rgb(171, 171, 171), rgb(0, 120, 215),   rgb(255, 255, 255), rgb(240, 240, 240),
    rgb(160, 160, 160), rgb(109, 109, 109), rgb(0, 0, 0),       rgb(0, 0, 0),
    rgb(255, 255, 255), rgb(105, 105, 105), rgb(227, 227, 227), rgb(0, 0, 0),
    rgb(255, 255, 225), rgb(0, 0, 0),       rgb(0, 102, 204),   rgb(185, 209, 234),
    rgb(215, 228, 242), rgb(0, 120, 215),   rgb(240, 240, 240),
};

} // namespace

std::uint32_t DefaultSystemColor(int index) {
    // The valid indexes are 0 to 30. The 0 returned for others, such as 255, equals a real black
    // entry such as index 8.
    if (index < 0 || index >= static_cast<int>(std::size(defaults))) {
        return 0;
    }
    return defaults[index];
}
