// SPDX-License-Identifier: MIT
// The text of the form definition Unit1.dfm as the program carries it: compiled in as a string
// on Linux, a resource of the .exe on Windows.
#pragma once

#include <string_view>

std::string_view Unit1Definition();
