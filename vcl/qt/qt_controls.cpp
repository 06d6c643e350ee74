// SPDX-License-Identifier: MIT
// The Qt backend's controls: TLabel on QLabel, TEdit on QLineEdit, TPanel drawn by a small widget
// of its own, TBevel drawn by the form, TRadioButton on QRadioButton, TMemo on QPlainTextEdit,
// TButton on QPushButton, TTimer on QTimer.
#include "qt_glyphs.h"
#include "qt_private.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vcl::qt {

const QColor highlight(255, 255, 255);
const QColor shadow(160, 160, 160);

void drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace vcl::qt

namespace {

using namespace vcl::qt;

void place(QWidget* widget, const vcl::ComponentDesign& design, const Scale& scale) {
    widget->setObjectName(qText(design.name));
    widget->setGeometry(scale(design.left), scale(design.top), scale(design.width),
                        scale(design.height));
}

void setFontOf(QWidget* widget, const vcl::ComponentDesign& design, const Scale& scale,
               QPalette::ColorRole textRole) {
    widget->setFont(qFont(design.font, scale));
    QPalette palette = widget->palette();
    palette.setColor(textRole, qColour(design.font.color));
    widget->setPalette(palette);
}

void setBaseColour(QWidget* widget, TColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, qColour(colour));
    widget->setPalette(palette);
}

void setTabStop(QWidget* widget, bool tabStop) {
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

// A panel filled with its colour, within its bevel.
class PanelWidget final : public Changing<QWidget> {
public:
    PanelWidget(QWidget* parent, vcl::BevelCut bevel, TColor colour)
        : Changing(parent), bevel_(bevel), colour_(colour) {
        // It fills all of itself, so nothing below needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    TColor colour() const { return colour_; }
    void setColour(TColor colour) {
        colour_ = colour;
        changed(face());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        painted();
        QPainter painter(this);
        painter.fillRect(event->rect(), qColour(colour_));
        if (face().contains(event->rect())) {
            return;
        }
        if (bevel_ == vcl::BevelCut::Raised) {
            drawEdge(painter, rect(), highlight, shadow);
        } else if (bevel_ == vcl::BevelCut::Lowered) {
            drawEdge(painter, rect(), shadow, highlight);
        }
    }

private:
    // Within the bevel: all that a new colour repaints.
    QRect face() const {
        return bevel_ == vcl::BevelCut::None ? rect() : rect().adjusted(1, 1, -1, -1);
    }

    vcl::BevelCut bevel_;
    TColor colour_;
};

// A face condensed just enough that what it draws, natural pixels wide as it is, fits width:
// the widest stretch at which widthOf(font) fits, tried from width / natural down.
QFont condensed(QFont font, int natural, int width,
                const std::function<int(const QFont&)>& widthOf) {
    for (int stretch = 100 * width / natural; stretch > 1; --stretch) {
        font.setStretch(stretch);
        if (widthOf(font) <= width) {
            break;
        }
    }
    return font;
}

// A QLabel that draws the captions the program sets from its face's value glyphs, where they
// set them, as QLabel would draw them: from the top left of its contents, below the face's
// leading. Such a caption is not given to QLabel, which would lay it out and mark the whole
// label for painting: QLabel's own text lags it then, and only the glyphs that changed are
// painted again. caption() is the label's text.
class GlyphLabel final : public Changing<QLabel> {
public:
    using Changing::Changing;
    const QString& caption() const { return caption_.text(); }
    void setCaption(const QString& caption) {
        // Only the labels that the program sets take glyphs, and not before the label first
        // shows: making them would hold the window's start up. A screen reader reads QLabel's
        // text.
        if (shown_ && !caption_.hasGlyphs() && !QAccessible::isActive()) {
            caption_.setGlyphs(ValueGlyphs::Of(font()));
        }
        const std::optional<QRect> glyphs = caption_.set(caption);
        if (!caption_.line() || QAccessible::isActive()) {
            setText(caption);
            changed(rect());
            return;
        }
        changed(glyphs ? glyphs->translated(origin().toPoint()) : rect());
    }
    // The width that the caption asks for.
    int captionWidth() const {
        if (caption_.line()) {
            return static_cast<int>(std::ceil(caption_.line()->width));
        }
        return sizeHint().width();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        painted();
        shown_ = true;
        if (!caption_.line()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawGlyphRun(origin(), caption_.line()->run);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange && caption_.hasGlyphs()) {
            caption_.setGlyphs(ValueGlyphs::Of(font()));
            changed(rect());
        }
        QLabel::changeEvent(event);
    }

private:
    QPointF origin() const {
        return QPointF(contentsRect().topLeft()) +
               QPointF(0, std::ceil(QFontMetricsF(font()).leading()));
    }

    GlyphText caption_;
    bool shown_ = false;
};

class QtLabel final : public TLabel {
public:
    QtLabel(FormWidget* form, const vcl::ComponentDesign& design, const Scale& scale)
        : form_(form), widget_(new GlyphLabel(form)), autoSize_(design.autoSize) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::WindowText);
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label fills itself with its parent's colour, so a repaint need not paint the form
        // beneath it first (an opaque paint event would skip the fill).
        widget_->setAutoFillBackground(true);
        widget_->setCaption(qText(design.text));
        condenseToFit(scale(design.width));
        fit();
    }
    std::string Caption() const override { return widget_->caption().toStdString(); }
    void SetCaption(const std::string& caption) override {
        if (QAnyStringView::equal(widget_->caption(), QUtf8StringView(caption))) {
            return;
        }
        widget_->setCaption(qText(caption));
        fit();
    }
    void Repaint() override { form_->repaintChanged(*widget_); }
    QWidget* widget() const { return widget_; }

private:
    // The places were made for faces that the stand-ins are wider than. A caption that its
    // stand-in makes wider than its place is drawn condensed just enough to fit; the captions
    // set later keep that face.
    void condenseToFit(int width) {
        // The width the label asks for is the caption's, with what the style adds.
        const int natural = widget_->sizeHint().width();
        if (natural <= width) {
            return;
        }
        widget_->setFont(condensed(widget_->font(), natural, width, [this](const QFont& font) {
            widget_->setFont(font);
            return widget_->sizeHint().width();
        }));
    }

    void fit() {
        // The stand-in fonts are wider than the faces the sizes were made for; an auto-sized
        // label grows with its caption instead of cutting it.
        if (autoSize_) {
            widget_->resize(widget_->captionWidth(), widget_->height());
        }
    }

    FormWidget* form_;
    GlyphLabel* widget_;
    bool autoSize_;
};

// A QLineEdit that draws the values the program sets from its face's value glyphs, while it has
// neither the focus nor a selection and the value fits, as QLineEdit would draw it: on a line
// as high as the face or the text's ink, centred, two pixels in from the left. Such a value is
// given to QLineEdit only when anything but a paint reaches the edit (a click, a key, the
// focus), since QLineEdit lays out every text it is given at once and marks itself whole for
// painting: QLineEdit's own text lags it until then, and only the glyphs that changed are
// painted again. value() is the edit's text.
class GlyphEdit final : public Changing<QLineEdit> {
public:
    explicit GlyphEdit(QWidget* parent) : Changing(parent) {
        // What the user types, where the edit takes it, is the value too.
        connect(this, &QLineEdit::textEdited, this,
                [this](const QString& text) { value_.set(text); });
    }
    const QString& value() const { return value_.text(); }
    void setValue(const QString& value) {
        // Not before the edit first shows: making the glyphs would hold the window's start up.
        if (shown_ && !value_.hasGlyphs()) {
            value_.setGlyphs(ValueGlyphs::Of(font()));
        }
        const std::optional<QPoint> was = topLeft();
        const std::optional<QRect> glyphs = value_.set(value);
        const std::optional<QPoint> now = topLeft();
        if (!now || hasFocus() || hasSelectedText() || QAccessible::isActive()) {
            behind_ = false;
            setText(value);
            changed(rect());
            return;
        }
        behind_ = true;
        // Only the glyphs that changed, where the old value was drawn from the same place.
        changed(glyphs && was == now ? glyphs->translated(*now) : rect());
    }

protected:
    bool event(QEvent* event) override {
        if (behind_ && event->type() != QEvent::Paint) {
            behind_ = false;
            setText(value_.text());
        }
        return QLineEdit::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        painted();
        shown_ = true;
        const std::optional<QPoint> at = hasFocus() || hasSelectedText() ? std::nullopt : topLeft();
        if (!at) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawGlyphRun(*at, value_.line()->run);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            if (event->type() == QEvent::FontChange && value_.hasGlyphs()) {
                value_.setGlyphs(ValueGlyphs::Of(font()));
            }
            measureRoom();
        }
        QLineEdit::changeEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        measureRoom();
        QLineEdit::resizeEvent(event);
    }

private:
    // Where the value's glyphs go, where they draw it whole: the top left of its line.
    std::optional<QPoint> topLeft() const {
        const std::optional<ValueGlyphs::Line>& line = value_.line();
        // Wider, QLineEdit scrolls it.
        if (!line || static_cast<int>(std::lround(line->width)) + 1 > room_.width()) {
            return std::nullopt;
        }
        const int height = std::max(line->inkHeight, faceHeight_);
        return QPoint(room_.left(), room_.top() + (room_.height() - height + 1) / 2);
    }
    // The text's room within the edit's contents, as QLineEdit lays its text out there.
    void measureRoom() {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        room_ = contents.adjusted(margin, 0, -margin, 0);
        faceHeight_ = fontMetrics().height();
    }

    // QLineEdit's own room on either side of the text.
    static constexpr int margin = 2;
    GlyphText value_;
    // QLineEdit's text lags the value.
    bool behind_ = false;
    bool shown_ = false;
    // Kept from the last resize or change of font or style, which set them.
    QRect room_;
    int faceHeight_ = 0;
};

class QtEdit final : public TEdit {
public:
    QtEdit(FormWidget* form, const vcl::ComponentDesign& design, const Scale& scale)
        : form_(form), widget_(new GlyphEdit(form)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::Text);
        setBaseColour(widget_, design.color);
        setTabStop(widget_, design.tabStop);
        // Its background covers it whole: a repaint need not paint the form below.
        widget_->setAttribute(Qt::WA_OpaquePaintEvent);
        widget_->setReadOnly(design.readOnly);
        widget_->setValue(qText(design.text));
        widget_->setCursorPosition(0);
        form->frameEdit(widget_);
    }
    std::string Text() const override { return widget_->value().toStdString(); }
    void SetText(const std::string& text) override {
        // QLineEdit drops its selection on every setText, even of the same text.
        if (QAnyStringView::equal(widget_->value(), QUtf8StringView(text))) {
            return;
        }
        widget_->setValue(qText(text));
    }
    void Repaint() override { form_->repaintChanged(*widget_); }
    QWidget* widget() const { return widget_; }

private:
    FormWidget* form_;
    GlyphEdit* widget_;
};

class QtPanel final : public TPanel {
public:
    QtPanel(FormWidget* form, const vcl::ComponentDesign& design, const Scale& scale)
        : form_(form), widget_(new PanelWidget(form, design.bevelOuter, design.color)) {
        place(widget_, design, scale);
        widget_->setFocusPolicy(design.tabStop ? Qt::TabFocus : Qt::NoFocus);
    }
    TColor Color() const override { return widget_->colour(); }
    void SetColor(TColor color) override {
        if (color != widget_->colour()) {
            widget_->setColour(color);
        }
    }
    void Repaint() override { form_->repaintChanged(*widget_); }
    QWidget* widget() const { return widget_; }

private:
    FormWidget* form_;
    PanelWidget* widget_;
};

class QtBevel final : public TBevel {
public:
    QtBevel(FormWidget* form, const vcl::ComponentDesign& design, const Scale& scale)
        : form_(form),
          rect_(scale(design.left), scale(design.top), scale(design.width), scale(design.height)) {
        form->addBevel({rect_, design.shape, design.bevelStyle});
    }
    void Repaint() override { form_->repaint(rect_); }

private:
    FormWidget* form_;
    QRect rect_;
};

class QtRadioButton final : public TRadioButton {
public:
    QtRadioButton(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new QRadioButton(parent)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::WindowText);
        widget_->setText(qText(design.text));
        widget_->setFocusPolicy(design.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        widget_->setChecked(design.checked);
    }
    bool Checked() const override { return widget_->isChecked(); }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QRadioButton* widget_;
};

class QtMemo final : public TMemo {
public:
    QtMemo(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new QPlainTextEdit(parent)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::Text);
        setBaseColour(widget_, design.color);
        setTabStop(widget_, design.tabStop);
        widget_->setReadOnly(design.readOnly);
        widget_->setTabChangesFocus(true);
        widget_->setLineWrapMode(design.wordWrap ? QPlainTextEdit::WidgetWidth
                                                 : QPlainTextEdit::NoWrap);
        auto policy = [](bool shown) {
            return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        };
        widget_->setVerticalScrollBarPolicy(policy(vcl::HasVerticalScrollBar(design.scrollBars)));
        widget_->setHorizontalScrollBarPolicy(
            policy(vcl::HasHorizontalScrollBar(design.scrollBars)));
        widget_->setPlainText(qText(design.text));
    }

    void AppendLine(const std::string& line) override {
        const QTextCursor user = widget_->textCursor();
        const int anchor = user.anchor();
        const int position = user.position();
        // A caret at the end follows the new lines; anywhere else, caret and view stay.
        const bool follow = !user.hasSelection() && user.atEnd();
        QScrollBar* across = widget_->horizontalScrollBar();
        QScrollBar* down = widget_->verticalScrollBar();
        const int left = across->value();
        const int top = down->value();
        QTextDocument* document = widget_->document();
        // The last block is empty exactly when the text is empty or ends with a line break.
        const bool breakAfter = document->lastBlock().text().isEmpty();
        // Ctrl+Z must never take a captured line away: an append leaves nothing to undo, as
        // text that the Windows edit box replaces without undo does.
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(breakAfter ? qText(line) + u'\n' : u'\n' + qText(line));
        document->setUndoRedoEnabled(true);
        QTextCursor now = widget_->textCursor();
        if (follow) {
            now.movePosition(QTextCursor::End);
        } else {
            // A selection that reached the end would have grown with the new text.
            now.setPosition(anchor);
            now.setPosition(position, QTextCursor::KeepAnchor);
        }
        const QTextCursor was = widget_->textCursor();
        if (now.anchor() != was.anchor() || now.position() != was.position()) {
            widget_->setTextCursor(now);
        }
        down->setValue(follow ? down->maximum() : top);
        // Never sideways by itself, even to a caret at the end of a long line.
        across->setValue(left);
    }
    void Clear() override { widget_->clear(); }
    void CondenseToFit(const std::vector<std::string>& lines) override {
        // The text's room: inside the frame, beside the scroll bar, within the document's
        // margins.
        QStyle* style = widget_->style();
        const int bar = widget_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                            ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                 widget_->verticalScrollBar())
                            : 0;
        const int margin = static_cast<int>(std::ceil(widget_->document()->documentMargin()));
        const int room = widget_->width() - 2 * widget_->frameWidth() - bar - 2 * margin;
        auto widest = [&lines](const QFont& font) {
            QFontMetrics metrics(font);
            int width = 0;
            for (const std::string& line : lines) {
                width = std::max(width, metrics.horizontalAdvance(qText(line)));
            }
            return width;
        };
        const int natural = widest(widget_->font());
        if (natural <= room) {
            return;
        }
        widget_->setFont(condensed(widget_->font(), natural, room, widest));
    }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QPlainTextEdit* widget_;
};

class QtButton final : public TButton {
public:
    QtButton(FormWidget* form, const vcl::ComponentDesign& design, const Scale& scale,
             std::function<void()> onClick)
        : widget_(new QPushButton(form)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::ButtonText);
        widget_->setText(qText(design.text));
        setTabStop(widget_, design.tabStop);
        widget_->setAutoDefault(false);
        if (onClick) {
            QObject::connect(widget_, &QPushButton::clicked,
                             form->holdingRepaints(std::move(onClick)));
        }
    }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QPushButton* widget_;
};

class QtTimer final : public TTimer {
public:
    // The form owns the QTimer, by its name among the form's children.
    QtTimer(FormWidget* form, const vcl::ComponentDesign& design, std::function<void()> onTimer)
        : timer_(new QTimer(form)) {
        timer_->setObjectName(qText(design.name));
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(design.interval);
        if (onTimer) {
            QObject::connect(timer_, &QTimer::timeout, form->holdingRepaints(std::move(onTimer)));
        }
        SetEnabled(design.enabled);
    }
    bool Enabled() const override { return timer_->isActive(); }
    void SetEnabled(bool enabled) override {
        // Enabling a running timer does not restart its interval.
        if (enabled == timer_->isActive()) {
            return;
        }
        if (enabled) {
            timer_->start();
        } else {
            timer_->stop();
        }
    }

private:
    QTimer* timer_;
};

} // namespace

namespace vcl::qt {

Made MakeComponent(FormWidget* form, const ComponentDesign& design, const Scale& scale,
                   const Handlers& handlers) {
    auto withWidget = [](auto control) {
        QWidget* widget = control->widget();
        return Made{std::move(control), widget};
    };
    switch (design.kind) {
    case ComponentClass::Label:
        return withWidget(std::make_unique<QtLabel>(form, design, scale));
    case ComponentClass::Bevel:
        return {std::make_unique<QtBevel>(form, design, scale), nullptr};
    case ComponentClass::Timer:
        return {std::make_unique<QtTimer>(form, design, handlers.Bound(design.onTimer)), nullptr};
    case ComponentClass::Edit:
        return withWidget(std::make_unique<QtEdit>(form, design, scale));
    case ComponentClass::Panel:
        return withWidget(std::make_unique<QtPanel>(form, design, scale));
    case ComponentClass::RadioButton:
        return withWidget(std::make_unique<QtRadioButton>(form, design, scale));
    case ComponentClass::Memo:
        return withWidget(std::make_unique<QtMemo>(form, design, scale));
    case ComponentClass::Button:
        return withWidget(
            std::make_unique<QtButton>(form, design, scale, handlers.Bound(design.onClick)));
    }
    return {};
}

} // namespace vcl::qt
