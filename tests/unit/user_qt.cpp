// SPDX-License-Identifier: MIT
#include "user.h"

#include "tools/qt_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace {

// Drives and reads the live Qt widgets for the tests. Calls that take a control's name look the
// widget up afresh through find, which throws when there is none, so they use the result without a
// null check. Keys go straight to the widget with sendEvent, which returns once they are handled
// and needs no keyboard focus. Pixels come either from the screen's copy of the window, which
// shows what was really painted, or from grab, which draws the widget anew; both pass through
// colourOf.
template <typename Object> Object* find(const char* name) {
    if (auto* found = qtwidgets::Named<Object>(name)) {
        return found;
    }
    throw std::runtime_error(std::string("no control named ") + name);
}

// QRgb holds red in its high colour byte, TColor in its lowest, so the order is turned round and
// alpha is dropped: 0xFFE8BC1C becomes 0x1CBCE8.
TColor colourOf(QRgb pixel) {
    return static_cast<TColor>(static_cast<unsigned>(qRed(pixel)) |
                               static_cast<unsigned>(qGreen(pixel)) << 8 |
                               static_cast<unsigned>(qBlue(pixel)) << 16);
}

} // namespace

namespace user {

void Idle() {
    // Qt asks the platform for the window's paint, which may answer after a few milliseconds.
    QElapsedTimer waited;
    waited.start();
    // Runs the full 100 ms even when the queue is empty, since a late paint request would
    // otherwise be missed; the 10 limits a single pass, in milliseconds.
    while (waited.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

std::vector<TColor> Shown(const char* name) {
    auto* control = find<QWidget>(name);
    // The grab works on a native window, which a child widget usually lacks, so the whole window
    // is taken and the control's rectangle cut out. mapTo adds up the offsets of all parents in
    // between.
    QWidget* window = control->window();
    // What the window holds, as the offscreen screen keeps it.
    const QImage held = window->screen()
                            ->grabWindow(window->winId())
                            .toImage()
                            .copy(QRect(control->mapTo(window, QPoint(0, 0)), control->size()));
    std::vector<TColor> pixels;
    for (int y = 0; y < held.height(); ++y) {
        for (int x = 0; x < held.width(); ++x) {
            pixels.push_back(colourOf(held.pixel(x, y)));
        }
    }
    return pixels;
}

void RepaintWhole(const char* name) {
    // Unlike update(), repaint() paints before it returns, and without an argument it covers the
    // whole widget.
    find<QWidget>(name)->repaint();
}

std::map<std::string, int> PaintsInTick(const char* timer) {
    // Paints still pending from before are done here, ahead of the recorder, so that they are not
    // counted as the tick's.
    QCoreApplication::processEvents();
    auto* ticking = find<QTimer>(timer);
    qtwidgets::PaintRecorder recorder;
    // What the timer does at its interval.
    QMetaObject::invokeMethod(ticking, "timeout");
    // No events are processed after the timeout, so a repaint that the tick merely scheduled is
    // not in the counts.
    std::map<std::string, int> counts;
    for (const auto& [name, areas] : recorder.Areas()) {
        if (!name.empty()) {
            // Each recorded area stands for one paint, whatever its size.
            counts[name] = static_cast<int>(areas.size());
        }
    }
    return counts;
}

std::string MemoText(const char* name) {
    return find<QPlainTextEdit>(name)->toPlainText().toStdString();
}

void SetMemoText(const char* name, const std::string& text) {
    find<QPlainTextEdit>(name)->setPlainText(QString::fromStdString(text));
}

void SelectInMemo(const char* name, int start, int length) {
    auto* memo = find<QPlainTextEdit>(name);
    QTextCursor cursor = memo->textCursor();
    // The first call sets the anchor and the second moves the caret away from it. Start 5 with
    // length -3 leaves the anchor at 5 and the caret at 2.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection takes effect only when it is handed back.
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
    // This is the moving end of a selection, not its anchor: 2 after selecting -3 characters from
    // 5.
    return find<QPlainTextEdit>(name)->textCursor().position();
}

void TypeInMemo(const char* name, const std::string& text) {
    auto* memo = find<QPlainTextEdit>(name);
    // Each char becomes one key press, so the text must be ASCII.
    for (char c : text) {
        const bool enter = c == '\n';
        const QString typed = enter ? QStringLiteral("\r") : QString(QChar(c));
        // The edit recognises Enter by its key code but inserts other characters from the event's
        // text, so Key_unknown is enough for them.
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_unknown, Qt::NoModifier,
                        typed);
        QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : Qt::Key_unknown,
                          Qt::NoModifier, typed);
        QApplication::sendEvent(memo, &press);
        QApplication::sendEvent(memo, &release);
    }
}

void UndoInMemo(const char* name) {
    auto* memo = find<QPlainTextEdit>(name);
    // The edit matches undo by key and modifier, so the event carries no text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(memo, &press);
    QApplication::sendEvent(memo, &release);
}

int MemoFirstVisibleLine(const char* name) {
    // Without wrapping, the vertical scroll bar counts lines.
    return find<QPlainTextEdit>(name)->verticalScrollBar()->value();
}

int MemoVisibleLineCount(const char* name) {
    auto* memo = find<QPlainTextEdit>(name);
    const int height = memo->viewport()->height();
    int count = 0;
    for (QTextBlock block = memo->document()->findBlockByNumber(MemoFirstVisibleLine(name));
         block.isValid(); block = block.next()) {
        QTextCursor at(block);
        // cursorRect is in viewport coordinates and bottom() is the last row inside it. In a
        // viewport 100 pixels high, a line ending at row 99 counts and one ending at row 100 stops
        // the count.
        if (memo->cursorRect(at).bottom() >= height) {
            break;
        }
        ++count;
    }
    return count;
}

void ScrollMemoTo(const char* name, int line) {
    // The scroll bar clamps the value to its range, so a line near the end may not become the
    // first in view.
    find<QPlainTextEdit>(name)->verticalScrollBar()->setValue(line);
}

int MemoScrolledAcross(const char* name) {
    return find<QPlainTextEdit>(name)->horizontalScrollBar()->value();
}

void SelectAllInEdit(const char* name) {
    // As a person selects: Ctrl+A in the edit.
    auto* edit = find<QLineEdit>(name);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
}

std::string EditSelection(const char* name) {
    return find<QLineEdit>(name)->selectedText().toStdString();
}

void CheckRadio(const char* name) {
    // Sets the state without a click: toggled is emitted if the state changes, clicked is not.
    find<QAbstractButton>(name)->setChecked(true);
}

void Click(const char* name) {
    // Unlike setChecked, this emits clicked, and it does nothing on a disabled button.
    find<QAbstractButton>(name)->click();
}

std::vector<std::string> TabStops() {
    std::vector<std::string> names;
    // Takes the first top-level widget as the form, so one must exist.
    QWidget* window = QApplication::topLevelWidgets().value(0);
    // The focus chain is a ring through all the window's widgets, focusable or not, so the walk
    // ends on coming back to the window.
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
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
    // grab draws the widget into a pixmap, so it need not be on the screen.
    QImage image = widget->grab().toImage();
    return colourOf(image.pixel(image.width() / 2, image.height() / 2));
}

TColor FormColourAt(int x, int y) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("Form1")) {
            // Just one pixel is drawn, so it lies at 0, 0 of the result.
            return colourOf(top->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0));
        }
    }
    throw std::runtime_error("no form");
}

TColor ShownColourAt(int x, int y) {
    // What the form grabs holds its controls.
    return FormColourAt(x, y);
}

Rect ShownFormFrame() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible()) {
            QRect frame = top->frameGeometry();
            // QRect's right() and bottom() are the last column and row inside it, while Rect's are
            // one past: left 10 and width 200 give 209, returned as 210.
            return {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
        }
    }
    throw std::runtime_error("no form shown");
}

Rect Place(const char* name) {
    // geometry() is relative to the direct parent, so this is the place in the form for a control
    // that lies directly on it.
    QRect place = find<QWidget>(name)->geometry();
    return {place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
}

Rect CaptionInk(const char* name) {
    auto* label = find<QLabel>(name);
    const QRect place = label->geometry();
    // Room to the right and below, where a caption that does not fit would run.
    label->resize(place.width() + 100, place.height() + 20);
    QImage image = label->grab().toImage();
    label->resize(place.size());
    // The corner lies in the added room, away from the caption, and so gives the background.
    const TColor background = colourOf(image.pixel(image.width() - 1, image.height() - 1));
    // Starts inside out, so that the first ink pixel sets all four sides: one at 3, 4 gives 3, 4,
    // 4, 5. Without ink the rectangle stays empty.
    Rect ink{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsInk(colourOf(image.pixel(x, y)), background)) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    if (ink.empty()) {
        return {};
    }
    // From the label's own coordinates to the form's: ink at 3 in a label at 40 is at 43.
    return {ink.left + place.left(), ink.top + place.top(), ink.right + place.left(),
            ink.bottom + place.top()};
}

} // namespace user
