// SPDX-License-Identifier: MIT
// The main window on the real control layer over a fake screen, for the tests of its logic.
#pragma once

#include "app/Unit1.h"

#include "fake/fake_screen.h"

#include <gtest/gtest.h>

#include <memory>

class WindowFixture : public testing::Test {
protected:
    void SetUp() override {
        ResetFakeScreen();
        form = std::make_unique<TForm1>();
    }
    void TearDown() override { ResetFakeScreen(); }

    // Only the test's own ticks.
    void stopTimers() {
        form->Timer1->SetEnabled(false);
        form->Timer2->SetEnabled(false);
    }

    // The pointer at (x, y) over one colour everywhere, and one sampling tick.
    void sample(int x, int y, TColor colour) {
        Fake().pointer = {x, y};
        Fake().pixel = [colour](int, int) {
            return colour;
        };
        form->Timer1Timer();
    }

    std::unique_ptr<TForm1> form;
};
