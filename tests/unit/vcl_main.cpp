// SPDX-License-Identifier: MIT
// Runs tests of the window logic with the real control layer; on Linux, ctest chooses Qt's
// offscreen platform for it.
#include "vcl/forms.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Qt must be gone before the program's static objects are, so the application object of
    // the tests lives in main.
    TApplication application;
    Application = &application;
    Application->Initialize();
    return RUN_ALL_TESTS();
}
