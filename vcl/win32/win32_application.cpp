// SPDX-License-Identifier: MIT
// Win32 backend of TApplication: the message loop with the dialog manager's keyboard
// navigation, the key messages fed to the screen services' key-state table, and a broken form
// definition reported on standard error or in a message box.
#include "vcl/forms.h"
#include "wide.h"
#include "win32_keys.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct TApplication::Impl {
    std::wstring title;
};

TApplication::TApplication() : impl_(std::make_unique<Impl>()) {}

TApplication::~TApplication() {
    forms_.clear();
}

void TApplication::Initialize() {}

// Windows shows the program's name from its version resource; the title names the message box
// of a start that fails.
void TApplication::SetTitle(const std::string& title) {
    impl_->title = vcl::Wide(title);
}

void TApplication::reportFailedStart(const std::string& reason) {
    std::string message = "horone: " + reason + "\n";
    // A program started from Explorer has no standard error to write to.
    HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE ||
        !WriteFile(output, message.data(), static_cast<DWORD>(message.size()), &written, nullptr)) {
        MessageBoxW(nullptr, vcl::Wide(reason).c_str(), impl_->title.c_str(), MB_OK | MB_ICONERROR);
    }
}

void TApplication::Run() {
    if (forms_.empty()) {
        return;
    }
    vcl::win32::WatchKeys();
    forms_.front()->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        if (top == nullptr || !IsDialogMessageW(top, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    vcl::win32::StopWatchingKeys();
    forms_.clear();
}
