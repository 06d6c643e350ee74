// SPDX-License-Identifier: MIT
// Where the platform keeps no system colours of its own, Windows' defaults stand in.
#include "colour.h"

std::uint32_t SystemColor(int index) {
    return DefaultSystemColor(index);
}
