// SPDX-License-Identifier: MIT
// Win32 backend of TApplication: the message loop with the dialog manager's keyboard
// navigation, and a broken form definition reported on standard error or in a message box.
#include "vcl/forms.h"
#include "wide.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct TApplication::Impl {
    std::wstring title;
    std::vector<std::unique_ptr<TForm>> forms;
};

TApplication::TApplication() : impl_(std::make_unique<Impl>()) {}

TApplication::~TApplication() {
    impl_->forms.clear();
}

void TApplication::Initialize() {}

// Windows shows the program's name from its version resource; the title names the message box
// of a start that fails.
void TApplication::SetTitle(const std::string& title) {
    impl_->title = vcl::Wide(title);
}

void TApplication::createForm(const std::function<TForm*()>& create) {
    try {
        impl_->forms.emplace_back(create());
    } catch (const vcl::FormDefinitionError& error) {
        std::string message = std::string("horone: ") + error.what() + "\n";
        // A program started from Explorer has no standard error to write to.
        HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
        DWORD written = 0;
        if (output == nullptr || output == INVALID_HANDLE_VALUE ||
            !WriteFile(output, message.data(), static_cast<DWORD>(message.size()), &written,
                       nullptr)) {
            MessageBoxW(nullptr, vcl::Wide(error.what()).c_str(), impl_->title.c_str(),
                        MB_OK | MB_ICONERROR);
        }
        impl_->forms.clear();
        std::exit(1);
    }
}

void TApplication::Run() {
    if (impl_->forms.empty()) {
        return;
    }
    impl_->forms.front()->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        if (top == nullptr || !IsDialogMessageW(top, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    impl_->forms.clear();
}

namespace {
TApplication application;
}

TApplication* Application = &application;
