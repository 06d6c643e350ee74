// SPDX-License-Identifier: MIT
// On Windows the system colours are the ones the user has set: user32 answers.
#include "colour.h"

#include <windows.h>

std::uint32_t SystemColor(int index) {
    return ::GetSysColor(index);
}
