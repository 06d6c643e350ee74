// SPDX-License-Identifier: MIT
// The program's entry: the application, its title, the main window, the message loop.
#include "Unit1.h"

int main() {
    TApplication application;
    Application = &application;
    Application->Initialize();
    Application->SetTitle("ホロネ");
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
