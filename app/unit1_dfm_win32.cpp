// SPDX-License-Identifier: MIT
// On Windows the form definition is the .exe's resource UNIT1, as horone.rc declares it.
#include "unit1_dfm.h"

#include <windows.h>

std::string_view Unit1Definition() {
    HRSRC resource = FindResourceW(nullptr, L"UNIT1", MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL data = LoadResource(nullptr, resource);
    return {static_cast<const char*>(LockResource(data)), SizeofResource(nullptr, resource)};
}
