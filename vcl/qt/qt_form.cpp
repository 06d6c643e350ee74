// SPDX-License-Identifier: MIT
// Qt backend of the controls and the form window: TLabel on QLabel, TEdit on QLineEdit, TPanel
// and TBevel drawn by small widgets of their own, TRadioButton on QRadioButton, TMemo on
// QPlainTextEdit, TButton on QPushButton, TTimer on QTimer. Places and sizes are Qt's logical
// pixels, so the whole window scales with the screen's device pixel ratio.
#include "vcl/forms.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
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

QFont qFont(const vcl::FontSpec& spec, const Scale& scale) {
    QFont font(qText(spec.name));
    // A negative height is the characters' height, which is Qt's pixel size; a positive one
    // includes the internal leading, which is about a fifth of it.
    int height = spec.height < 0 ? -spec.height : spec.height * 4 / 5;
    font.setPixelSize(std::max(1, scale(height)));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    return font;
}

void place(QWidget* widget, const vcl::ComponentSpec& spec, const Scale& scale) {
    widget->setObjectName(qText(spec.name));
    widget->setGeometry(scale(spec.left), scale(spec.top), scale(spec.width), scale(spec.height));
}

void setFontOf(QWidget* widget, const vcl::ComponentSpec& spec, const Scale& scale,
               QPalette::ColorRole textRole) {
    widget->setFont(qFont(spec.font, scale));
    QPalette palette = widget->palette();
    palette.setColor(textRole, qColour(spec.font.color));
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
    PanelWidget(QWidget* parent, vcl::BevelCut bevel) : QWidget(parent), bevel_(bevel) {}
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

class BevelWidget : public QWidget {
public:
    BevelWidget(QWidget* parent, const vcl::ComponentSpec& spec)
        : QWidget(parent), shape_(spec.shape), style_(spec.bevelStyle) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor& first = style_ == vcl::BevelCut::Lowered ? shadow : highlight;
        const QColor& second = style_ == vcl::BevelCut::Lowered ? highlight : shadow;
        QRect all = rect();
        if (shape_ == vcl::BevelShape::Frame) {
            // A groove: one rectangle in each colour, one pixel apart.
            painter.setPen(second);
            painter.drawRect(all.adjusted(1, 1, 0, 0).adjusted(0, 0, -1, -1));
            painter.setPen(first);
            painter.drawRect(all.adjusted(0, 0, -2, -2));
        } else {
            drawEdge(painter, all, first, second);
        }
    }

private:
    vcl::BevelShape shape_;
    vcl::BevelCut style_;
};

class QtLabel final : public TLabel {
public:
    QtLabel(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale)
        : widget_(new QLabel(parent)), caption_(spec.text), autoSize_(spec.autoSize) {
        place(widget_, spec, scale);
        setFontOf(widget_, spec, scale, QPalette::WindowText);
        widget_->setTextFormat(Qt::PlainText);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    QtEdit(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale)
        : widget_(new QLineEdit(parent)) {
        place(widget_, spec, scale);
        setFontOf(widget_, spec, scale, QPalette::Text);
        setBaseColour(widget_, spec.color);
        setTabStop(widget_, spec.tabStop);
        widget_->setReadOnly(spec.readOnly);
        widget_->setText(qText(spec.text));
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
    QtPanel(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale)
        : widget_(new PanelWidget(parent, spec.bevelOuter)) {
        place(widget_, spec, scale);
        widget_->setFocusPolicy(spec.tabStop ? Qt::TabFocus : Qt::NoFocus);
        SetColor(spec.color);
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
    QtBevel(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale)
        : widget_(new BevelWidget(parent, spec)) {
        place(widget_, spec, scale);
    }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    BevelWidget* widget_;
};

class QtRadioButton final : public TRadioButton {
public:
    QtRadioButton(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale)
        : widget_(new QRadioButton(parent)) {
        place(widget_, spec, scale);
        setFontOf(widget_, spec, scale, QPalette::WindowText);
        widget_->setText(qText(spec.text));
        widget_->setFocusPolicy(spec.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        widget_->setChecked(spec.checked);
    }
    bool Checked() const override { return widget_->isChecked(); }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QRadioButton* widget_;
};

class QtMemo final : public TMemo {
public:
    QtMemo(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale)
        : widget_(new QPlainTextEdit(parent)) {
        place(widget_, spec, scale);
        setFontOf(widget_, spec, scale, QPalette::Text);
        setBaseColour(widget_, spec.color);
        setTabStop(widget_, spec.tabStop);
        widget_->setReadOnly(spec.readOnly);
        widget_->setTabChangesFocus(true);
        widget_->setLineWrapMode(spec.wordWrap ? QPlainTextEdit::WidgetWidth
                                               : QPlainTextEdit::NoWrap);
        auto policy = [](bool shown) {
            return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        };
        bool vertical = spec.scrollBars == vcl::ScrollBars::Vertical ||
                        spec.scrollBars == vcl::ScrollBars::Both;
        bool horizontal = spec.scrollBars == vcl::ScrollBars::Horizontal ||
                          spec.scrollBars == vcl::ScrollBars::Both;
        widget_->setVerticalScrollBarPolicy(policy(vertical));
        widget_->setHorizontalScrollBarPolicy(policy(horizontal));
        widget_->setPlainText(qText(spec.text));
    }

    void AppendLine(const std::string& line) override {
        QTextCursor user = widget_->textCursor();
        const int anchor = user.anchor();
        const int position = user.position();
        QTextDocument* document = widget_->document();
        // The last block is empty exactly when the text is empty or ends with a line break.
        const bool breakAfter = document->lastBlock().text().isEmpty();
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(breakAfter ? qText(line) + u'\n' : u'\n' + qText(line));
        if (anchor != position) {
            // A selection that reached the end would have grown with the new text.
            QTextCursor now = widget_->textCursor();
            if (now.anchor() != anchor || now.position() != position) {
                now.setPosition(anchor);
                now.setPosition(position, QTextCursor::KeepAnchor);
                widget_->setTextCursor(now);
            }
        } else {
            user.movePosition(QTextCursor::End);
            widget_->setTextCursor(user);
            widget_->ensureCursorVisible();
        }
    }
    void Clear() override { widget_->clear(); }
    void Repaint() override { widget_->repaint(); }
    QWidget* widget() const { return widget_; }

private:
    QPlainTextEdit* widget_;
};

class QtButton final : public TButton {
public:
    QtButton(QWidget* parent, const vcl::ComponentSpec& spec, const Scale& scale,
             std::function<void()> onClick)
        : widget_(new QPushButton(parent)) {
        place(widget_, spec, scale);
        setFontOf(widget_, spec, scale, QPalette::ButtonText);
        widget_->setText(qText(spec.text));
        setTabStop(widget_, spec.tabStop);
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
    QtTimer(const vcl::ComponentSpec& spec, std::function<void()> onTimer) {
        timer_.setObjectName(qText(spec.name));
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(spec.interval);
        if (onTimer) {
            QObject::connect(&timer_, &QTimer::timeout, std::move(onTimer));
        }
        SetEnabled(spec.enabled);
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
    QtFormPeer(const vcl::FormSpec& spec, const vcl::Handlers& handlers)
        : window_(std::make_unique<QWidget>()), desktopCenter_(spec.desktopCenter) {
        Scale scale(spec.pixelsPerInch);
        QWidget* window = window_.get();
        window->setObjectName(qText(spec.name));
        window->setWindowTitle(qText(spec.caption));
        window->setFont(qFont(spec.font, scale));
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, qColour(spec.color));
        palette.setColor(QPalette::WindowText, qColour(spec.font.color));
        window->setPalette(palette);
        window->setAutoFillBackground(true);

        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (spec.systemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        if (spec.minimizeButton) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if (spec.maximizeButton && !spec.fixedSingleBorder) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
        if (spec.stayOnTop) {
            flags |= Qt::WindowStaysOnTopHint;
        }
        window->setWindowFlags(flags);
        QSize client(scale(spec.clientWidth), scale(spec.clientHeight));
        if (spec.fixedSingleBorder) {
            window->setFixedSize(client);
        } else {
            window->resize(client);
        }
        if (!spec.icon.pixels.empty()) {
            QImage image(reinterpret_cast<const uchar*>(spec.icon.pixels.data()), spec.icon.width,
                         spec.icon.height, QImage::Format_ARGB32);
            window->setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
        }

        std::vector<std::pair<int, QWidget*>> tabStops;
        for (const vcl::ComponentSpec& component : spec.components) {
            add(component, handlers, scale, tabStops);
        }
        // Controls drawn on the form itself lie below every windowed control.
        for (QWidget* graphic : graphic_) {
            graphic->lower();
        }
        std::stable_sort(tabStops.begin(), tabStops.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < tabStops.size(); ++i) {
            QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
        }
        if (!tabStops.empty()) {
            first_ = tabStops.front().second;
        }
    }

    TComponent* Find(const std::string& name) override {
        auto found = components_.find(name);
        return found == components_.end() ? nullptr : found->second.get();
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
    QWidget* make(const vcl::ComponentSpec& spec, const Scale& scale, Extra&&... extra) {
        auto control =
            std::make_unique<Control>(window_.get(), spec, scale, std::forward<Extra>(extra)...);
        QWidget* widget = control->widget();
        components_.emplace(spec.name, std::move(control));
        return widget;
    }

    void add(const vcl::ComponentSpec& spec, const vcl::Handlers& handlers, const Scale& scale,
             std::vector<std::pair<int, QWidget*>>& tabStops) {
        QWidget* widget = nullptr;
        switch (spec.kind) {
        case vcl::ComponentClass::Label:
            graphic_.push_back(make<QtLabel>(spec, scale));
            return;
        case vcl::ComponentClass::Bevel:
            graphic_.push_back(make<QtBevel>(spec, scale));
            return;
        case vcl::ComponentClass::Timer:
            components_.emplace(spec.name,
                                std::make_unique<QtTimer>(spec, handlers.Bound(spec.onTimer)));
            return;
        case vcl::ComponentClass::Edit:
            widget = make<QtEdit>(spec, scale);
            break;
        case vcl::ComponentClass::Panel:
            widget = make<QtPanel>(spec, scale);
            break;
        case vcl::ComponentClass::RadioButton:
            widget = make<QtRadioButton>(spec, scale);
            break;
        case vcl::ComponentClass::Memo:
            widget = make<QtMemo>(spec, scale);
            break;
        case vcl::ComponentClass::Button:
            widget = make<QtButton>(spec, scale, handlers.Bound(spec.onClick));
            break;
        }
        if (spec.tabStop) {
            tabStops.emplace_back(spec.tabOrder, widget);
        }
    }

    // Declared first and so destroyed last: the window takes the widgets with it, and no
    // component touches its widget on the way out.
    std::map<std::string, std::unique_ptr<TComponent>> components_;
    std::unique_ptr<QWidget> window_;
    std::vector<QWidget*> graphic_;
    QWidget* first_ = nullptr;
    bool desktopCenter_;
};

} // namespace

namespace vcl {

std::unique_ptr<FormPeer> CreateFormPeer(const FormSpec& spec, const Handlers& handlers) {
    return std::make_unique<QtFormPeer>(spec, handlers);
}

} // namespace vcl
