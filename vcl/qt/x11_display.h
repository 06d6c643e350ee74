// SPDX-License-Identifier: MIT
// Whether an X display can be opened at all, asked before Qt tries; apart from the rest of the
// backend because Xlib's macros clash with Qt's names.
#pragma once

namespace vcl {

bool CanOpenXDisplay();

} // namespace vcl
