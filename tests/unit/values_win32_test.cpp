// SPDX-License-Identifier: MIT
// The Windows edits show a value that the program sets at every tick without handing it to the
// edit control, until anything but a paint reaches the control: what they draw must be what the
// control draws for the same text, pixel for pixel, and whatever reaches the control must find
// the value shown as its text.
#include "app/Unit1.h"

#include "fake/fake_screen.h"
#include "user.h"
#include "user_win32.h"
#include "vcl/win32/wide.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};

// The text the edit control itself holds, asked of its own procedure, past the program's.
std::wstring ownText(HWND edit) {
    WNDCLASSEXW editClass{};
    editClass.cbSize = sizeof editClass;
    GetClassInfoExW(nullptr, L"EDIT", &editClass);
    wchar_t text[64] = {};
    CallWindowProcW(editClass.lpfnWndProc, edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

// The text as anyone outside the program asks an edit for it.
std::wstring askedText(HWND edit) {
    wchar_t text[64] = {};
    GetWindowTextW(edit, text, 64);
    return text;
}

// What a control shows of its client area once it has painted everything it was waiting to.
std::vector<TColor> shown(const char* name) {
    RedrawWindow(user::ControlWindow(name), nullptr, nullptr, RDW_UPDATENOW);
    return user::Shown(name);
}

int differing(const std::vector<TColor>& drawn, const std::vector<TColor>& expected) {
    if (drawn.size() != expected.size()) {
        return -1;
    }
    int count = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        count += drawn[i] != expected[i] ? 1 : 0;
    }
    return count;
}

class Values : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        stopTimers();
        form->Show();
    }
};

// Each colour changes every value of the one before, and together they use every character of
// the value forms.
TEST_F(Values, ValuesDrawAsTheEditDrawsThem) {
    for (TColor colour :
         {RgbColor(0x12, 0x34, 0x56), RgbColor(0x78, 0x9A, 0xBC), RgbColor(0xDE, 0xF0, 0x0F),
          RgbColor(0, 0, 0), RgbColor(255, 255, 255), RgbColor(0xAB, 0xCD, 0xEF)}) {
        sample(12, 34, colour);
        for (const char* name : edits) {
            SCOPED_TRACE(name);
            HWND edit = user::ControlWindow(name);
            const std::wstring before = ownText(edit);
            const std::vector<TColor> drawn = shown(name);
            // Exposed, the edit draws it again as the tick did.
            InvalidateRect(edit, nullptr, TRUE);
            EXPECT_EQ(differing(shown(name), drawn), 0) << "exposed";
            // Asked as a screen reader asks, the edit takes the value, and the control draws it.
            const std::wstring value = askedText(edit);
            EXPECT_NE(before, value) << "the control drew the value itself";
            EXPECT_EQ(ownText(edit), value);
            InvalidateRect(edit, nullptr, TRUE);
            EXPECT_EQ(differing(drawn, shown(name)), 0);
        }
    }
}

// Whatever reaches an edit, as a person or a program does, finds the value shown as the control's
// text; with the focus in the edit, a new value is the control's text at once, as what the
// control draws with the focus (the caret, a selection) is the control's own.
TEST_F(Values, WhatReachesAnEditFindsTheValueShown) {
    const struct {
        const char* what;
        std::function<void(HWND)> reach;
    } ways[] = {
        {"a reader asks for the text",
         [](HWND edit) {
             askedText(edit);
         }},
        {"a click",
         [](HWND edit) {
             SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         }},
        {"a selection",
         [](HWND edit) {
             SendMessageW(edit, EM_SETSEL, 0, -1);
         }},
        {"the focus",
         [](HWND edit) {
             SetFocus(edit);
         }},
    };
    unsigned step = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ++step;
        sample(12, 34, RgbColor(step, 2 * step, 3 * step));
        HWND edit = user::ControlWindow("Edit6");
        way.reach(edit);
        EXPECT_EQ(ownText(edit), vcl::Wide(form->Edit6->Text()));
    }
    // The focus is in Edit6 now.
    sample(12, 34, RgbColor(0x40, 0x50, 0x60));
    EXPECT_EQ(ownText(user::ControlWindow("Edit6")), L"#405060");
}

} // namespace
