// SPDX-License-Identifier: MIT
// Qt backend of the controls and the form window: TLabel on QLabel, TEdit on QLineEdit, TPanel
// drawn by a small widget of its own, TBevel drawn by the form, TRadioButton on QRadioButton,
// TMemo on QPlainTextEdit, TButton on QPushButton, TTimer on QTimer. Places and sizes are Qt's
// logical pixels, so the whole window scales with the screen's device pixel ratio.
#include "vcl/forms.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

QColor qColour(TColor colour) {
    TColor rgb = ResolveColor(colour);
    return {static_cast<int>(RedChannel(rgb)), static_cast<int>(GreenChannel(rgb)),
            static_cast<int>(BlueChannel(rgb))};
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// Definition sizes are for the definition's pixels per inch; Qt's logical pixels are 96 dpi.
class Scale {
public:
    explicit Scale(int pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {}
    int operator()(int value) const { return value * 96 / pixelsPerInch_; }

private:
    int pixelsPerInch_;
};

QFont qFont(const vcl::FontDesign& design, const Scale& scale) {
    QFont font(qText(design.name));
    // A negative height is the characters' height, which is Qt's pixel size; a positive one
    // includes the internal leading, which is about a fifth of it.
    int height = design.height < 0 ? -design.height : design.height * 4 / 5;
    font.setPixelSize(std::max(1, scale(height)));
    font.setBold(design.bold);
    font.setItalic(design.italic);
    font.setUnderline(design.underline);
    font.setStrikeOut(design.strikeOut);
    return font;
}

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

// Three-dimensional edges in the classic colours: highlight and shadow.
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

class PanelWidget : public QWidget {
public:
    PanelWidget(QWidget* parent, vcl::BevelCut bevel) : QWidget(parent), bevel_(bevel) {
        // It fills all of itself, so nothing below needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setColour(const QColor& colour) { colour_ = colour; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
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

// The form's window. Bevels are drawn on it, beneath every control, so that repainting a label
// that lies within a bevel paints the label alone.
class FormWidget : public QWidget {
public:
    struct Bevel {
        QRect rect;
        vcl::BevelShape shape;
        vcl::BevelCut style;
    };

    void addBevel(const Bevel& bevel) { bevels_.push_back(bevel); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const Bevel& bevel : bevels_) {
            if (event->rect().intersects(bevel.rect)) {
                draw(painter, bevel);
            }
        }
    }

private:
    static void draw(QPainter& painter, const Bevel& bevel) {
        const QColor& first = bevel.style == vcl::BevelCut::Lowered ? shadow : highlight;
        const QColor& second = bevel.style == vcl::BevelCut::Lowered ? highlight : shadow;
        if (bevel.shape == vcl::BevelShape::Frame) {
            // A groove: one rectangle in each colour, one pixel apart.
            painter.setPen(second);
            painter.drawRect(bevel.rect.adjusted(1, 1, -1, -1));
            painter.setPen(first);
            painter.drawRect(bevel.rect.adjusted(0, 0, -2, -2));
        } else {
            drawEdge(painter, bevel.rect, first, second);
        }
    }

    std::vector<Bevel> bevels_;
};

class QtLabel final : public TLabel {
public:
    QtLabel(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new QLabel(parent)), caption_(design.text), autoSize_(design.autoSize) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::WindowText);
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label fills itself with its parent's colour, so a repaint need not paint the form
        // beneath it first (an opaque paint event would skip the fill).
        widget_->setAutoFillBackground(true);
        condenseToFit(scale(design.width));
        show();
    }
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override {
        if (caption == caption_) {
            return;
        }
        caption_ = caption;
        show();
    }
    void Repaint() override { widget_->repaint(); }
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
        QFont font = widget_->font();
        for (int stretch = 100 * width / natural; stretch > 1; --stretch) {
            font.setStretch(stretch);
            widget_->setFont(font);
            if (widget_->sizeHint().width() <= width) {
                return;
            }
        }
    }

    void show() {
        widget_->setText(qText(caption_));
        // The stand-in fonts are wider than the faces the sizes were made for; an auto-sized
        // label grows with its caption instead of cutting it.
        if (autoSize_) {
            widget_->resize(widget_->sizeHint().width(), widget_->height());
        }
    }

    QLabel* widget_;
    // Only the program sets a label's caption, so a copy answers Caption without Qt.
    std::string caption_;
    bool autoSize_;
};

class QtEdit final : public TEdit {
public:
    QtEdit(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new QLineEdit(parent)) {
        place(widget_, design, scale);
        setFontOf(widget_, design, scale, QPalette::Text);
        setBaseColour(widget_, design.color);
        setTabStop(widget_, design.tabStop);
        // Its frame and background cover it whole: a repaint need not paint the form below.
        widget_->setAttribute(Qt::WA_OpaquePaintEvent);
        widget_->setReadOnly(design.readOnly);
        widget_->setText(qText(design.text));
        widget_->setCursorPosition(0);
    }
    std::string Text() const override { return widget_->text().toStdString(); }
    void SetText(const std::string& text) override {
        QString value = qText(text);
        // QLineEdit drops its selection on every setText, even of the same text.
        if (value == widget_->text()) {
            return;
        }
        widget_->setText(value);
    }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QLineEdit* widget_;
};

class QtPanel final : public TPanel {
public:
    QtPanel(QWidget* parent, const vcl::ComponentDesign& design, const Scale& scale)
        : widget_(new PanelWidget(parent, design.bevelOuter)) {
        place(widget_, design, scale);
        widget_->setFocusPolicy(design.tabStop ? Qt::TabFocus : Qt::NoFocus);
        SetColor(design.color);
    }
    TColor Color() const override { return colour_; }
    void SetColor(TColor color) override {
        colour_ = color;
        widget_->setColour(qColour(color));
    }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    PanelWidget* widget_;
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
            QObject::connect(widget_, &QPushButton::clicked, std::move(onClick));
        }
    }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QPushButton* widget_;
};

class QtTimer final : public TTimer {
public:
    QtTimer(const vcl::ComponentDesign& design, std::function<void()> onTimer) {
        timer_.setObjectName(qText(design.name));
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(design.interval);
        if (onTimer) {
            QObject::connect(&timer_, &QTimer::timeout, std::move(onTimer));
        }
        SetEnabled(design.enabled);
    }
    bool Enabled() const override { return timer_.isActive(); }
    void SetEnabled(bool enabled) override {
        // Enabling a running timer does not restart its interval.
        if (enabled == timer_.isActive()) {
            return;
        }
        if (enabled) {
            timer_.start();
        } else {
            timer_.stop();
        }
    }

private:
    QTimer timer_;
};

class QtFormPeer final : public vcl::FormPeer {
public:
    QtFormPeer(const vcl::FormDesign& design, const vcl::Handlers& handlers)
        : window_(std::make_unique<FormWidget>()), desktopCenter_(design.desktopCenter) {
        Scale scale(design.pixelsPerInch);
        QWidget* window = window_.get();
        window->setObjectName(qText(design.name));
        window->setWindowTitle(qText(design.caption));
        window->setFont(qFont(design.font, scale));
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, qColour(design.color));
        palette.setColor(QPalette::WindowText, qColour(design.font.color));
        window->setPalette(palette);
        window->setAutoFillBackground(true);

        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (design.systemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if (design.minimizeButton) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if (design.maximizeButton && !design.fixedSingleBorder) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
        if (design.stayOnTop) {
            flags |= Qt::WindowStaysOnTopHint;
        }
        window->setWindowFlags(flags);
        QSize client(scale(design.clientWidth), scale(design.clientHeight));
        if (design.fixedSingleBorder) {
            window->setFixedSize(client);
        } else {
            window->resize(client);
        }
        if (!design.icon.pixels.empty()) {
            QImage image(reinterpret_cast<const uchar*>(design.icon.pixels.data()),
                         design.icon.width, design.icon.height, QImage::Format_ARGB32);
            window->setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
        }

        std::map<const vcl::ComponentDesign*, QWidget*> windowed;
        for (const vcl::ComponentDesign& component : design.components) {
            if (QWidget* widget = add(component, handlers, scale)) {
                windowed.emplace(&component, widget);
            }
        }
        // Labels, drawn on the form in the classic toolkit, lie below every windowed control.
        for (QWidget* graphic : graphic_) {
            graphic->lower();
        }
        QWidget* previous = nullptr;
        for (const vcl::ComponentDesign* component : vcl::WindowedInTabOrder(design)) {
            if (!component->tabStop) {
                continue;
            }
            QWidget* widget = windowed.at(component);
            if (previous == nullptr) {
                first_ = widget;
            } else {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }

    void Show() override {
        if (desktopCenter_) {
            QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
            window_->move(desktop.center() - window_->rect().center());
        }
        window_->show();
        if (first_ != nullptr) {
            first_->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    // Makes one windowed or drawn control and returns its widget.
    template <typename Control, typename... Extra>
    QWidget* make(const vcl::ComponentDesign& design, const Scale& scale, Extra&&... extra) {
        return Keep(design.name, std::make_unique<Control>(window_.get(), design, scale,
                                                           std::forward<Extra>(extra)...))
            ->widget();
    }

    // Makes one component; returns the widget of a windowed control.
    QWidget* add(const vcl::ComponentDesign& design, const vcl::Handlers& handlers,
                 const Scale& scale) {
        switch (design.kind) {
        case vcl::ComponentClass::Label:
            graphic_.push_back(make<QtLabel>(design, scale));
            return nullptr;
        case vcl::ComponentClass::Bevel:
            Keep(design.name, std::make_unique<QtBevel>(window_.get(), design, scale));
            return nullptr;
        case vcl::ComponentClass::Timer:
            Keep(design.name, std::make_unique<QtTimer>(design, handlers.Bound(design.onTimer)));
            return nullptr;
        case vcl::ComponentClass::Edit:
            return make<QtEdit>(design, scale);
        case vcl::ComponentClass::Panel:
            return make<QtPanel>(design, scale);
        case vcl::ComponentClass::RadioButton:
            return make<QtRadioButton>(design, scale);
        case vcl::ComponentClass::Memo:
            return make<QtMemo>(design, scale);
        case vcl::ComponentClass::Button:
            return make<QtButton>(design, scale, handlers.Bound(design.onClick));
        }
        return nullptr;
    }

    // Goes before the components, which the base class keeps: the window takes the widgets
    // with it, and no component touches its widget on the way out.
    std::unique_ptr<FormWidget> window_;
    std::vector<QWidget*> graphic_;
    QWidget* first_ = nullptr;
    bool desktopCenter_;
};

} // namespace

namespace vcl {

std::unique_ptr<FormPeer> CreateFormPeer(const FormDesign& design, const Handlers& handlers) {
    return std::make_unique<QtFormPeer>(design, handlers);
}

} // namespace vcl
