// SPDX-License-Identifier: MIT
// The Qt controls whose values change at every tick draw them from glyphs they keep instead of
// shaping each new text: what they draw must be what Qt's own label and edit draw for the same
// text, pixel for pixel, in every value form, and where they cannot (a selection, a text too
// long) they leave the drawing to Qt, with the value shown as the edit's text.
#include "app/Unit1.h"

#include "fake/fake_screen.h"
#include "tools/qt_widgets.h"
#include "vcl/qt/qt_glyphs.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

namespace {

// The pixels that differ between two renderings of one size.
int differing(const QImage& drawn, const QImage& expected) {
    if (drawn.size() != expected.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            count += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The palette that a widget draws with, with the roles that it takes from the form too.
QPalette drawnWith(const QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setResolveMask(~QPalette::ResolveMask{0});
    return palette;
}

// A plain QLabel with everything of the control that its drawing depends on, showing caption.
QImage asQtDrawsIt(const QLabel* label, const std::string& caption) {
    QLabel plain;
    plain.setFont(label->font());
    plain.setPalette(drawnWith(label));
    plain.setAutoFillBackground(label->autoFillBackground());
    plain.setTextFormat(Qt::PlainText);
    plain.setAlignment(label->alignment());
    plain.setText(QString::fromStdString(caption));
    plain.resize(label->size());
    return plain.grab().toImage();
}

// The same for an edit showing text, with the whole text selected or not.
QImage asQtDrawsIt(const QLineEdit* edit, const std::string& text, bool selected = false) {
    QLineEdit plain;
    plain.setFont(edit->font());
    plain.setPalette(drawnWith(edit));
    plain.setFrame(edit->hasFrame());
    plain.setReadOnly(edit->isReadOnly());
    plain.setText(QString::fromStdString(text));
    if (selected) {
        plain.selectAll();
    }
    plain.resize(edit->size());
    return plain.grab().toImage();
}

// Ctrl+A in the edit, as a person selects its text.
void selectAll(QLineEdit* edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(edit, &press);
}

// The faces of the window's values set them glyph by glyph, so that the ticks draw them so; a
// character outside the value forms is left to Qt.
TEST(ValueGlyphs, SetTheWindowsValuesGlyphByGlyph) {
    const struct {
        const char* control;
        const char* value;
    } rows[] = {{"Label2", "-1234"},
                {"Edit1", "16777215"},
                {"Edit2", "255"},
                {"Edit5", "$ABCDEF"},
                {"Edit6", "#123456"}};
    TForm1 form;
    for (const auto& row : rows) {
        const QFont font = qtwidgets::Named<QWidget>(row.control)->font();
        const vcl::qt::ValueGlyphs& glyphs = vcl::qt::ValueGlyphs::Of(font);
        EXPECT_TRUE(glyphs.Lay(QString::fromUtf8(row.value)).has_value()) << row.control;
        EXPECT_FALSE(glyphs.Lay(QStringLiteral("1,2")).has_value()) << row.control;
        EXPECT_FALSE(glyphs.Lay(QStringLiteral("R-255")).has_value()) << row.control;
    }
}

class Values : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        stopTimers();
    }
};

TEST_F(Values, PositionsDrawAsQtsLabelDrawsThem) {
    const char* captions[] = {"0000", "0", "7", "-1", "1000", "1919", "-12345", "8888", "1234567"};
    for (const char* name : {"Label2", "Label3"}) {
        auto* label = qtwidgets::Named<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        TLabel* control = name == std::string("Label2") ? form->Label2 : form->Label3;
        for (const char* caption : captions) {
            control->SetCaption(caption);
            // An auto-sized label is as wide as Qt's measure of its caption.
            QLabel plain;
            plain.setFont(label->font());
            plain.setText(caption);
            EXPECT_EQ(label->width(), plain.sizeHint().width()) << name << " " << caption;
            EXPECT_EQ(differing(label->grab().toImage(), asQtDrawsIt(label, caption)), 0)
                << name << " draws " << caption << " otherwise than Qt";
        }
    }
}

TEST_F(Values, ValuesDrawAsQtsEditDrawsThem) {
    struct Row {
        const char* edit;
        decltype(&TForm1::Edit1) control;
        const char* texts[4];
    };
    const Row rows[] = {
        {"Edit1", &TForm1::Edit1, {"0", "16777215", "1883368", "12345678901234567890"}},
        {"Edit2", &TForm1::Edit2, {"0", "255", "128", "77"}},
        {"Edit3", &TForm1::Edit3, {"0", "255", "188", "9"}},
        {"Edit4", &TForm1::Edit4, {"0", "255", "28", "100"}},
        {"Edit5", &TForm1::Edit5, {"$000000", "$FFFFFF", "$1CBCE8", "$ABCDEF"}},
        {"Edit6", &TForm1::Edit6, {"#000000", "#FFFFFF", "#E8BC1C", "#123456"}},
    };
    for (const Row& row : rows) {
        auto* edit = qtwidgets::Named<QLineEdit>(row.edit);
        ASSERT_NE(edit, nullptr) << row.edit;
        for (const char* text : row.texts) {
            (form.get()->*row.control)->SetText(text);
            EXPECT_EQ(differing(edit->grab().toImage(), asQtDrawsIt(edit, text)), 0)
                << row.edit << " draws " << text << " otherwise than Qt";
        }
    }
}

// The value is the edit's own text by the time a person reaches it: a selection takes the
// value shown, and Qt draws it; a new value drops the selection, and the edit draws it again.
TEST_F(Values, APersonSelectsTheValueShown) {
    auto* edit = qtwidgets::Named<QLineEdit>("Edit6");
    form->Edit6->SetText("#E8BC1C");
    selectAll(edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("#E8BC1C"));
    EXPECT_EQ(differing(edit->grab().toImage(), asQtDrawsIt(edit, "#E8BC1C", true)), 0);
    form->Edit6->SetText("#123456");
    EXPECT_EQ(edit->selectedText(), QString());
    EXPECT_EQ(form->Edit6->Text(), "#123456");
    EXPECT_EQ(differing(edit->grab().toImage(), asQtDrawsIt(edit, "#123456")), 0);
    selectAll(edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("#123456"));
}

// A new colour repaints the swatch within its bevel: the bevel is drawn when it shows, never
// by the tick.
TEST_F(Values, ANewColourRepaintsTheSwatchWithinItsBevel) {
    form->Show();
    QCoreApplication::processEvents();
    auto* swatch = qtwidgets::Named<QWidget>("Panel1");
    ASSERT_NE(swatch, nullptr);
    qtwidgets::PaintRecorder recorder;
    auto painted = [&recorder] {
        const auto found = recorder.Areas().find("Panel1");
        return found != recorder.Areas().end() ? found->second : std::vector<QRect>{};
    };
    for (const TColor colour : {RgbColor(200, 100, 50), RgbColor(1, 2, 3)}) {
        sample(5, 5, colour);
    }
    EXPECT_EQ(painted(), (std::vector<QRect>{swatch->rect().adjusted(1, 1, -1, -1),
                                             swatch->rect().adjusted(1, 1, -1, -1)}));
    // Shown again, it is drawn whole, bevel and all.
    recorder.Clear();
    swatch->repaint();
    EXPECT_EQ(painted(), std::vector<QRect>{swatch->rect()});
}

// A tick paints only the glyphs that changed; what the window then holds must be what drawing
// every control afresh gives, through runs of values that share some glyphs and not others.
TEST_F(Values, WhatATickLeavesIsWhatAFreshDrawingShows) {
    form->Show();
    QCoreApplication::processEvents();
    QWidget* window = qtwidgets::Named<QWidget>("Label2")->window();
    const struct {
        int x;
        int y;
        TColor colour;
    } samples[] = {{1000, 700, RgbColor(232, 188, 28)}, {1001, 700, RgbColor(232, 188, 29)},
                   {1011, 699, RgbColor(232, 198, 29)}, {999, 711, RgbColor(9, 8, 7)},
                   {-1, 88, RgbColor(255, 255, 255)},   {-12, 8, RgbColor(0, 0, 0)},
                   {11, 1888, RgbColor(17, 170, 255)},  {7, 7, RgbColor(17, 171, 255)}};
    for (const auto& at : samples) {
        sample(at.x, at.y, at.colour);
        // What the window holds, as the offscreen screen keeps it.
        const QImage held = window->screen()->grabWindow(window->winId()).toImage();
        ASSERT_FALSE(held.isNull());
        for (const char* name :
             {"Label2", "Label3", "Panel1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) {
            QWidget* control = qtwidgets::Named<QWidget>(name);
            const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
            EXPECT_EQ(differing(held.copy(place).convertToFormat(QImage::Format_RGB32),
                                control->grab().toImage().convertToFormat(QImage::Format_RGB32)),
                      0)
                << name << " after the sample at " << at.x << ", " << at.y;
        }
    }
}

} // namespace
