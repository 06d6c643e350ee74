// SPDX-License-Identifier: MIT
// Runs tests of the window logic with the real control layer on a platform that needs no
// display.
#include "vcl/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt must be gone before the program's static objects are, so the application object of
    // the tests lives in main.
    TApplication application;
    Application = &application;
    Application->Initialize();
    return RUN_ALL_TESTS();
}
