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
#include <QPointer>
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

// Whether a control still has a change of its content to show: set by the control when its
// content changes, cleared whenever its widget paints (for any reason: Qt 6's repaint() paints
// every widget already marked for an update, and an exposure paints it too). A Repaint of a
// control that shows what it holds paints nothing.
// What changes may be a part of the widget only (area, where it is not empty), which is all
// that it repaints then.
class PendingPaint : public QObject {
public:
    explicit PendingPaint(QWidget* widget, std::function<QRect()> area = {})
        : QObject(widget), widget_(widget), area_(std::move(area)) {
        widget->installEventFilter(this);
    }
    void changed() { pending_ = true; }
    void repaint();
    void paintNow() {
        if (pending_) {
            widget_->repaint(area());
        }
    }
    QRect area() const {
        const QRect part = area_ ? area_() : QRect();
        return part.isEmpty() ? widget_->rect() : part;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            pending_ = false;
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<QRect()> area_;
    bool pending_ = true;
};

// The repaints asked for while a handler runs, painted when it returns, before the next event:
// all in one pass over the window and one send of its pixels to the server, instead of one of
// each for every control.
class RepaintBatch {
public:
    // Runs the handler in a batch of its own.
    static std::function<void()> Around(std::function<void()> handler) {
        if (!handler) {
            return handler;
        }
        return [handler = std::move(handler)] {
            RepaintBatch batch;
            handler();
        };
    }
    // Whether a repaint waits for the handler's end, and then keeps it.
    static bool Takes(PendingPaint* paint, QWidget* widget) {
        if (open_ == nullptr) {
            return false;
        }
        widget->update(paint->area());
        open_->paints_.emplace_back(paint);
        return true;
    }

    RepaintBatch() : outer_(open_) { open_ = this; }
    ~RepaintBatch() {
        open_ = outer_;
        // Qt paints every widget marked for an update in the first one's repaint; the others
        // are painted by then, and skip.
        for (const QPointer<PendingPaint>& paint : paints_) {
            if (paint) {
                paint->paintNow();
            }
        }
    }
    RepaintBatch(const RepaintBatch&) = delete;
    RepaintBatch& operator=(const RepaintBatch&) = delete;

private:
    static inline RepaintBatch* open_ = nullptr;
    RepaintBatch* outer_;
    std::vector<QPointer<PendingPaint>> paints_;
};

void PendingPaint::repaint() {
    if (pending_ && !RepaintBatch::Takes(this, widget_)) {
        widget_->repaint(area());
    }
}

class PanelWidget : public QWidget {
public:
    PanelWidget(QWidget* parent, vcl::BevelCut bevel) : QWidget(parent), bevel_(bevel) {
        // It fills all of itself, so nothing below needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setColour(const QColor& colour) { colour_ = colour; }
    // Within the bevel: all that a new colour repaints.
    QRect face() const {
        return bevel_ == vcl::BevelCut::None ? QRect() : rect().adjusted(1, 1, -1, -1);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), colour_);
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
    vcl::BevelCut bevel_;
    QColor colour_;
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

// A label whose caption the program sets draws it from its face's value glyphs where they
// set it, as QLabel would draw it: from the top left of its contents, below the face's leading.
// Such a caption is not given to QLabel, which would lay it out and mark the whole label for
// painting; only the glyphs that changed are painted again.
class CaptionWidget final : public QLabel {
public:
    using QLabel::QLabel;
    // Only the captions that the program sets: the labels that never change keep QLabel's own
    // drawing, and no glyphs are made for their faces.
    void setCaption(const QString& caption) {
        // Not before the label first shows: making the glyphs would hold the window's start up.
        if (shown_ && values_ == nullptr && !QAccessible::isActive()) {
            values_ = &ValueGlyphs::Of(font());
        }
        if (!shown_ || QAccessible::isActive() || !lay(caption)) {
            drawn_.reset();
            setText(caption);
            return;
        }
        const std::optional<QRect> changed =
            drawn_ ? values_->Changed(*drawn_, caption) : std::nullopt;
        changed_ = changed ? changed_ | changed->translated(origin().toPoint()) : rect();
        drawn_ = caption;
    }
    QString caption() const { return drawn_.value_or(text()); }
    // The width that the caption asks for.
    int captionWidth() const {
        if (const std::optional<ValueGlyphs::Line> line = laid()) {
            return static_cast<int>(std::ceil(line->width));
        }
        return sizeHint().width();
    }
    // What the captions set since the last paint changed.
    QRect changed() const { return changed_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        changed_ = {};
        shown_ = true;
        const std::optional<ValueGlyphs::Line> line = laid();
        if (!line) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawGlyphRun(origin(), line->run);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange && values_ != nullptr) {
            values_ = &ValueGlyphs::Of(font());
            last_.reset();
        }
        QLabel::changeEvent(event);
    }

private:
    std::optional<ValueGlyphs::Line> laid() const { return lay(caption()); }
    // caption's glyphs; the last caption's are kept, for its width and its paint, which ask
    // again.
    std::optional<ValueGlyphs::Line> lay(const QString& caption) const {
        if (values_ == nullptr) {
            return std::nullopt;
        }
        if (!last_ || last_->first != caption) {
            last_.emplace(caption, values_->Lay(caption));
        }
        return last_->second;
    }
    QPointF origin() const {
        return QPointF(contentsRect().topLeft()) +
               QPointF(0, std::ceil(QFontMetricsF(font()).leading()));
    }

    const ValueGlyphs* values_ = nullptr;
    // The caption, where the glyphs draw it.
    std::optional<QString> drawn_;
    QRect changed_;
    bool shown_ = false;
    mutable std::optional<std::pair<QString, std::optional<ValueGlyphs::Line>>> last_;
};

class QtLabel final : public TLabel {
public:
    QtLabel(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new CaptionWidget(parent)), caption_(design.text), autoSize_(design.autoSize) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::WindowText);
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label fills itself with its parent's colour, so a repaint need not paint the form
        // beneath it first (an opaque paint event would skip the fill).
        widget_->setAutoFillBackground(true);
        condenseToFit(scale(design.width));
        fit();
    }
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override {
        if (caption == caption_) {
            return;
        }
        caption_ = caption;
        widget_->setCaption(qText(caption_));
        fit();
        pending_->changed();
    }
    void Repaint() override { pending_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    // The places were made for faces that the stand-ins are wider than. A caption that its
    // stand-in makes wider than its place is drawn condensed just enough to fit; the captions
    // set later keep that face.
    void condenseToFit(int width) {
        widget_->setText(qText(caption_));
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

    CaptionWidget* widget_;
    PendingPaint* pending_ =
        new PendingPaint(widget_, [widget = widget_] { return widget->changed(); });
    // Only the program sets a label's caption, so a copy answers Caption without Qt.
    std::string caption_;
    bool autoSize_;
};

// An edit whose value the program sets draws it, while it has neither the focus nor a
// selection and the value fits, from its face's value glyphs where they set it, as QLineEdit
// would draw it: on a line as high as the face or the text's ink, centred, two pixels in from
// the left. Such a value waits to become QLineEdit's text until anything but a paint reaches
// the edit (a click, a key, the focus), since QLineEdit lays out every text it is given at once
// and marks itself whole for painting; only the glyphs that changed are painted again.
class ValueWidget final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void setValue(const QString& value) {
        // Not before the edit first shows: making the glyphs would hold the window's start up.
        if (shown_ && values_ == nullptr) {
            values_ = &ValueGlyphs::Of(font());
            last_.reset();
        }
        const QString before = this->value();
        const std::optional<Drawn> was = drawn(before);
        const std::optional<Drawn> now = drawn(value);
        if (!now || hasFocus() || hasSelectedText() || QAccessible::isActive()) {
            waiting_.reset();
            setText(value);
            return;
        }
        // Only the glyphs that changed, where the old value was drawn from the same place.
        const std::optional<QRect> changed =
            was && was->topLeft == now->topLeft ? values_->Changed(before, value) : std::nullopt;
        changed_ = changed ? changed_ | changed->translated(now->topLeft) : rect();
        waiting_ = value;
    }
    QString value() const { return waiting_.value_or(text()); }
    // What the values set since the last paint changed.
    QRect changed() const { return changed_; }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            take();
        }
        return QLineEdit::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        changed_ = {};
        shown_ = true;
        std::optional<Drawn> value;
        if (!hasFocus() && !hasSelectedText()) {
            value = drawn(this->value());
        }
        if (!value) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawGlyphRun(value->topLeft, value->line.run);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange && values_ != nullptr) {
            values_ = &ValueGlyphs::Of(font());
        }
        last_.reset();
        QLineEdit::changeEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        last_.reset();
        QLineEdit::resizeEvent(event);
    }

private:
    struct Drawn {
        ValueGlyphs::Line line;
        QPoint topLeft;
    };
    // value's glyphs and their place, where they draw it whole; the last value's are kept, for
    // the paint and the next value, which ask again.
    std::optional<Drawn> drawn(const QString& value) const {
        if (!last_ || last_->first != value) {
            last_.emplace(value, place(value));
        }
        return last_->second;
    }
    std::optional<Drawn> place(const QString& value) const {
        std::optional<ValueGlyphs::Line> laid =
            values_ != nullptr ? values_->Lay(value) : std::nullopt;
        if (!laid) {
            return std::nullopt;
        }
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        const int height = std::max(laid->inkHeight, fontMetrics().height());
        const QRect line(contents.left() + margin,
                         contents.top() + (contents.height() - height + 1) / 2,
                         contents.width() - 2 * margin, height);
        // Wider, QLineEdit scrolls it.
        if (static_cast<int>(std::lround(laid->width)) + 1 > line.width()) {
            return std::nullopt;
        }
        return Drawn{std::move(*laid), line.topLeft()};
    }
    void take() {
        if (waiting_) {
            const QString value = std::move(*waiting_);
            waiting_.reset();
            setText(value);
        }
    }

    // QLineEdit's own room on either side of the text.
    static constexpr int margin = 2;
    const ValueGlyphs* values_ = nullptr;
    std::optional<QString> waiting_;
    QRect changed_;
    bool shown_ = false;
    mutable std::optional<std::pair<QString, std::optional<Drawn>>> last_;
};

class QtEdit final : public TEdit {
public:
    QtEdit(FormWidget* form, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new ValueWidget(form)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::Text);
        setBaseColour(widget_, design.color);
        setTabStop(widget_, design.tabStop);
        // Its background covers it whole: a repaint need not paint the form below.
        widget_->setAttribute(Qt::WA_OpaquePaintEvent);
        widget_->setReadOnly(design.readOnly);
        widget_->setText(qText(design.text));
        widget_->setCursorPosition(0);
        form->frameEdit(widget_);
    }
    std::string Text() const override { return widget_->value().toStdString(); }
    void SetText(const std::string& text) override {
        QString value = qText(text);
        // QLineEdit drops its selection on every setText, even of the same text.
        if (value == widget_->value()) {
            return;
        }
        widget_->setValue(value);
        pending_->changed();
    }
    void Repaint() override { pending_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    ValueWidget* widget_;
    PendingPaint* pending_ =
        new PendingPaint(widget_, [widget = widget_] { return widget->changed(); });
};

class QtPanel final : public TPanel {
public:
    QtPanel(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new PanelWidget(parent, design.bevelOuter)) {
        place(widget_, design, scale);
        widget_->setFocusPolicy(design.tabStop ? Qt::TabFocus : Qt::NoFocus);
        colour_ = design.color;
        widget_->setColour(qColour(design.color));
    }
    TColor Color() const override { return colour_; }
    void SetColor(TColor color) override {
        if (color == colour_) {
            return;
        }
        colour_ = color;
        widget_->setColour(qColour(color));
        pending_->changed();
    }
    void Repaint() override { pending_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    PanelWidget* widget_;
    PendingPaint* pending_ =
        new PendingPaint(widget_, [widget = widget_] { return widget->face(); });
    TColor colour_ = 0;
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
    QtButton(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale,
             std::function<void()> onClick)
        : widget_(new QPushButton(parent)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::ButtonText);
        widget_->setText(qText(design.text));
        setTabStop(widget_, design.tabStop);
        widget_->setAutoDefault(false);
        if (onClick) {
            QObject::connect(widget_, &QPushButton::clicked,
                             RepaintBatch::Around(std::move(onClick)));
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
    QtTimer(QWidget* form, const vcl::ComponentDesign& design, std::function<void()> onTimer)
        : timer_(new QTimer(form)) {
        timer_->setObjectName(qText(design.name));
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(design.interval);
        if (onTimer) {
            QObject::connect(timer_, &QTimer::timeout, RepaintBatch::Around(std::move(onTimer)));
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
