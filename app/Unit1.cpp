// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "unit1_dfm.h"

#include "colour/colour.h"
#include "screen/screen.h"

#include <string>

TForm1* Form1 = nullptr;

TForm1::TForm1() {
    Load(Unit1Definition(), "Unit1.dfm", "TForm1",
         {
             {"Bevel1", Bevel1},
             {"Label1", Label1},
             {"Label2", Label2},
             {"Label3", Label3},
             {"Label4", Label4},
             {"Label5", Label5},
             {"Label6", Label6},
             {"Label7", Label7},
             {"Label8", Label8},
             {"Label9", Label9},
             {"Label10", Label10},
             {"Label11", Label11},
             {"Label12", Label12},
             {"Label13", Label13},
             {"Label14", Label14},
             {"Label15", Label15},
             {"Label16", Label16},
             {"Label17", Label17},
             {"Label18", Label18},
             {"Label19", Label19},
             {"Panel1", Panel1},
             {"Panel2", Panel2},
             {"Edit1", Edit1},
             {"Edit2", Edit2},
             {"Edit3", Edit3},
             {"Edit4", Edit4},
             {"Edit5", Edit5},
             {"Edit6", Edit6},
             {"RadioButton1", RadioButton1},
             {"RadioButton2", RadioButton2},
             {"RadioButton3", RadioButton3},
             {"RadioButton4", RadioButton4},
             {"Memo1", Memo1},
             {"Button1", Button1},
             {"Timer1", Timer1},
             {"Timer2", Timer2},
         },
         {
             {"FormCreate",
              [this] {
                  FormCreate();
              }},
             {"Timer1Timer",
              [this] {
                  Timer1Timer();
              }},
             {"Timer2Timer",
              [this] {
                  Timer2Timer();
              }},
             {"Button1Click",
              [this] {
                  Button1Click();
              }},
         });
    // The widest lines of the short forms on a screen of four-digit positions show whole; the
    // RGB form is longer than the list, as it was designed.
    const std::string place = "X-1920:Y-1080 : ";
    const TColor white = RgbColor(255, 255, 255);
    Memo1->CondenseToFit({place + ColorDecimalText(white), place + ColorBgrText(white),
                          place + ColorHtmlText(white)});
}

void TForm1::FormCreate() {
    Timer2->SetEnabled(true);
}

void TForm1::Timer1Timer() {
    TPoint point{0, 0};
    // Where the pointer can't be read (on another X screen, say), the window keeps showing the
    // last place it could, rather than a sample of a place the pointer is not at.
    if (!screen::GetCursorPos(&point)) {
        return;
    }
    Label2->SetCaption(std::to_string(point.X));
    Label3->SetCaption(std::to_string(point.Y));
    Label2->Repaint();
    Label3->Repaint();

    Panel1->SetColor(screen::GetScreenPixel(point.X, point.Y));
    Panel1->Repaint();

    const TColor colour = Panel1->Color();
    Edit1->SetText(ColorDecimalText(colour));
    Edit1->Repaint();
    Edit2->SetText(ChannelText(RedChannel(colour)));
    Edit3->SetText(ChannelText(GreenChannel(colour)));
    Edit4->SetText(ChannelText(BlueChannel(colour)));
    Edit5->SetText(ColorBgrText(colour));
    Edit6->SetText(ColorHtmlText(colour));
    Edit2->Repaint();
    Edit3->Repaint();
    Edit4->Repaint();
    Edit5->Repaint();
    Edit6->Repaint();
}

void TForm1::Timer2Timer() {
    // Each move reads the pointer afresh, so keys held together add up within one tick. A
    // pointer that can't be read is not moved: a move from a made-up place would take it away
    // from where the user has it.
    TPoint point{0, 0};
    if (screen::GetKeyState(screen::VkLeft) < 0 && screen::GetCursorPos(&point)) {
        screen::SetCursorPos(point.X - 1, point.Y);
    }
    if (screen::GetKeyState(screen::VkRight) < 0 && screen::GetCursorPos(&point)) {
        screen::SetCursorPos(point.X + 1, point.Y);
    }
    if (screen::GetKeyState(screen::VkUp) < 0 && screen::GetCursorPos(&point)) {
        screen::SetCursorPos(point.X, point.Y - 1);
    }
    if (screen::GetKeyState(screen::VkDown) < 0 && screen::GetCursorPos(&point)) {
        screen::SetCursorPos(point.X, point.Y + 1);
    }
    // The right Ctrl key is asked for only while the left one is up.
    if (screen::GetKeyState(screen::VkLControl) < 0 ||
        screen::GetKeyState(screen::VkRControl) < 0) {
        Capture();
    }
}

void TForm1::Capture() {
    std::string value;
    if (RadioButton1->Checked()) {
        value = Edit1->Text();
    } else if (RadioButton2->Checked()) {
        value = Edit5->Text();
    } else if (RadioButton3->Checked()) {
        value = Edit6->Text();
    } else if (RadioButton4->Checked()) {
        value = "R-" + Edit2->Text() + " G-" + Edit3->Text() + " B-" + Edit4->Text();
    } else {
        return;
    }
    Memo1->AppendLine("X-" + Label2->Caption() + ":Y-" + Label3->Caption() + " : " + value);
}

void TForm1::Button1Click() {
    Memo1->Clear();
}
