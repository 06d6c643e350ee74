// SPDX-License-Identifier: MIT
// The Qt backend's form: the window with its settings, the bevels drawn on it, the controls laid
// out and scaled from the definition, their fonts, and tab order. Places and sizes are Qt's
// logical pixels, so the whole window scales with the screen's device pixel ratio.
#include "qt_private.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace vcl::qt {

QColor qColour(TColor colour) {
    TColor rgb = ResolveColor(colour);
    return {static_cast<int>(RedChannel(rgb)), static_cast<int>(GreenChannel(rgb)),
            static_cast<int>(BlueChannel(rgb))};
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

QFont qFont(const FontDesign& design, const Scale& scale) {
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

// The frame that the edit drew around itself, as its own paint would draw it.
QStyleOptionFrame frameOption(const QLineEdit* edit, const QRect& rect) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = rect;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) {
        option.state |= QStyle::State_ReadOnly;
    }
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;
    return option;
}

void FormWidget::frameEdit(QLineEdit* edit) {
    const QRect rect = edit->geometry();
    const int width = frameOption(edit, rect).lineWidth;
    edit->setFrame(false);
    edit->setGeometry(rect.adjusted(width, width, -width, -width));
    frames_.push_back({rect, edit});
}

std::function<void()> FormWidget::holdingRepaints(std::function<void()> handler) {
    if (!handler) {
        return handler;
    }
    return [this, handler = std::move(handler)] {
        ++handlers_;
        handler();
        if (--handlers_ > 0) {
            return;
        }
        // Qt paints every widget marked for an update in the first one's repaint; the others
        // find nothing left to paint.
        for (PaintsChanged* widget : held_) {
            widget->paintChanged();
        }
        held_.clear();
    };
}

void FormWidget::repaintChanged(PaintsChanged& widget) {
    if (handlers_ > 0) {
        held_.push_back(&widget);
    } else {
        widget.paintChanged();
    }
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const Frame& frame : frames_) {
        if (event->rect().intersects(frame.rect)) {
            const QStyleOptionFrame option = frameOption(frame.edit, frame.rect);
            frame.edit->style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter,
                                               frame.edit);
        }
    }
    for (const Bevel& bevel : bevels_) {
        if (!event->rect().intersects(bevel.rect)) {
            continue;
        }
        const QColor& first = bevel.style == BevelCut::Lowered ? shadow : highlight;
        const QColor& second = bevel.style == BevelCut::Lowered ? highlight : shadow;
        if (bevel.shape == BevelShape::Frame) {
            // A groove: one rectangle in each colour, one pixel apart.
            painter.setPen(second);
            painter.drawRect(bevel.rect.adjusted(1, 1, -1, -1));
            painter.setPen(first);
            painter.drawRect(bevel.rect.adjusted(0, 0, -2, -2));
        } else {
            drawEdge(painter, bevel.rect, first, second);
        }
    }
}

} // namespace vcl::qt

namespace {

using namespace vcl::qt;

class QtFormPeer final : public vcl::FormPeer {
public:
    QtFormPeer(const vcl::FormDesign& design, const vcl::Handlers& handlers)
        : window_(std::make_unique<FormWidget>()), desktopCenter_(design.desktopCenter),
          designed_(design.left, design.top) {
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
            Made made = MakeComponent(window_.get(), component, scale, handlers);
            Keep(component.name, std::move(made.component));
            if (component.kind == vcl::ComponentClass::Label) {
                graphic_.push_back(made.widget);
            } else if (made.widget != nullptr) {
                windowed.emplace(&component, made.widget);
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
        } else {
            // Where the definition puts the window's frame.
            window_->move(designed_);
        }
        window_->show();
        if (first_ != nullptr) {
            first_->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    // Goes before the components, which the base class keeps: the window takes the widgets
    // with it, and no component touches its widget on the way out.
    std::unique_ptr<FormWidget> window_;
    std::vector<QWidget*> graphic_;
    QWidget* first_ = nullptr;
    bool desktopCenter_;
    QPoint designed_;
};

} // namespace

namespace vcl {

std::unique_ptr<FormPeer> CreateFormPeer(const FormDesign& design, const Handlers& handlers) {
    return std::make_unique<QtFormPeer>(design, handlers);
}

} // namespace vcl
