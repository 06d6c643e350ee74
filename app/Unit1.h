// SPDX-License-Identifier: MIT
// The main window: its controls, as the form definition Unit1.dfm declares them, and its four
// handlers. The sampling tick shows the pointer's position and the colour under it; the keyboard
// tick moves the pointer with the arrow keys and adds a line to the list while Ctrl is down.
// It sees only the program's control layer and screen services.
#pragma once

#include "vcl/forms.h"

class TForm1 : public TForm {
public:
    TForm1();

    TBevel* Bevel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* Label16 = nullptr;
    TLabel* Label17 = nullptr;
    TLabel* Label18 = nullptr;
    TLabel* Label19 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;
    TEdit* Edit4 = nullptr;
    TEdit* Edit5 = nullptr;
    TEdit* Edit6 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TRadioButton* RadioButton4 = nullptr;
    TMemo* Memo1 = nullptr;
    TButton* Button1 = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;

    void FormCreate();
    // Every 50 ms: the pointer's position and the colour under it, into the controls.
    void Timer1Timer();
    // Every 100 ms: arrow keys move the pointer a pixel; Ctrl adds a line to the list.
    void Timer2Timer();
    // Clear: empties the list.
    void Button1Click();

private:
    // One line of the list from what the controls show now, in the checked mode.
    void Capture();
};

extern TForm1* Form1;
