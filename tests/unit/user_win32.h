// SPDX-License-Identifier: MIT
// What the Windows tests of the window logic reach beyond user.h: a control's own window.
#pragma once

#include <windows.h>

namespace user {

// The window of the control of that name in the form definition.
HWND ControlWindow(const char* name);

} // namespace user
