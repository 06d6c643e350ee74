// SPDX-License-Identifier: MIT
// What the Win32 backend writes on its windows that others read back (the unit tests find the
// controls by it): each control's window carries its name from the definition in a window
// property, as Qt's objectName does. It holds the address of the name, a std::string that lives
// as long as the window.
#pragma once

namespace vcl::win32 {

inline constexpr wchar_t ControlNameProperty[] = L"HoroneName";

} // namespace vcl::win32
