// SPDX-License-Identifier: MIT
#include "peek.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include <stdexcept>

namespace {

// Searches the descendants of every top-level widget for an object of this name that is also a
// Widget, and gives the first. A control of another class under the same name counts as not found.
// It throws instead of returning null, so the functions below use the result unchecked. The widget
// stays its parent's.
template <typename Widget> Widget* find(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* widget = top->findChild<Widget*>(QString::fromUtf8(name))) {
            return widget;
        }
    }
    throw std::runtime_error(std::string("no control named ") + name);
}

// TColor keeps red in the lowest byte and QRgb keeps it above green and blue, so the channels are
// placed one by one: red 0x12, green 0x34, blue 0x56 become 0x563412.
TColor colourOf(QRgb pixel) {
    return static_cast<TColor>(static_cast<unsigned>(qRed(pixel)) |
                               static_cast<unsigned>(qGreen(pixel)) << 8 |
                               static_cast<unsigned>(qBlue(pixel)) << 16);
}

} // namespace

namespace peek {

std::string MemoText(const char* name) {
    return find<QPlainTextEdit>(name)->toPlainText().toStdString();
}

void SetMemoText(const char* name, const std::string& text) {
    find<QPlainTextEdit>(name)->setPlainText(QString::fromStdString(text));
}

void SelectInMemo(const char* name, int start, int length) {
    auto* memo = find<QPlainTextEdit>(name);
    QTextCursor cursor = memo->textCursor();
    // Moves anchor and caret together; the next call moves the caret alone. Start 13 with length
    // -7 thus leaves the anchor at 13 and the caret at 6.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // textCursor() gave a copy, so the memo's selection changes only here.
    memo->setTextCursor(cursor);
}

std::string MemoSelection(const char* name) {
    // Qt keeps line breaks inside a selection as paragraph separators.
    return find<QPlainTextEdit>(name)
        ->textCursor()
        .selectedText()
        .replace(QChar::ParagraphSeparator, u'\n')
        .toStdString();
}

int MemoCaret(const char* name) {
    // The caret's end of the selection, not its anchor, so after a backwards selection this is the
    // lower offset.
    return find<QPlainTextEdit>(name)->textCursor().position();
}

void SelectAllInEdit(const char* name) {
    find<QLineEdit>(name)->selectAll();
}

std::string EditSelection(const char* name) {
    return find<QLineEdit>(name)->selectedText().toStdString();
}

void CheckRadio(const char* name) {
    // Changes the state without a click: toggled is emitted if the state changes, clicked is not.
    find<QAbstractButton>(name)->setChecked(true);
}

void Click(const char* name) {
    find<QAbstractButton>(name)->click();
}

std::vector<std::string> TabStops() {
    std::vector<std::string> names;
    QWidget* window = QApplication::topLevelWidgets().value(0);
    // The focus chain is a ring through the window itself, so the walk starts after the window and
    // ends on coming back to it.
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        // TabFocus is one bit of the policy; StrongFocus contains it, ClickFocus does not.
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && !widget->objectName().isEmpty()) {
            names.push_back(widget->objectName().toStdString());
        }
    }
    return names;
}

std::string FocusedControl() {
    // The window's own focus: the offscreen platform never activates a window.
    QWidget* focused = QApplication::topLevelWidgets().value(0)->focusWidget();
    return focused == nullptr ? "" : focused->objectName().toStdString();
}

TColor PaintedColour(const char* name) {
    QWidget* widget = find<QWidget>(name);
    QImage image = widget->grab().toImage();
    // The middle is taken from the image, not the widget, because a grab is larger than the widget
    // on a display with a device pixel ratio above 1.
    return colourOf(image.pixel(image.width() / 2, image.height() / 2));
}

TColor FormColourAt(int x, int y) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("Form1")) {
            // Grabs a single pixel, so the point asked for is (0, 0) of the image.
            return colourOf(top->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0));
        }
    }
    throw std::runtime_error("no form");
}

bool LabelShowsWholeCaption(const char* name) {
    auto* label = find<QLabel>(name);
    // The advance is measured in the label's own font; a label exactly as wide as its text passes.
    return label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text());
}

} // namespace peek
