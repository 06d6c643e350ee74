// SPDX-License-Identifier: MIT
// What the Qt backend's two halves share: the form (qt_form.cpp: the window, its bevels, layout,
// scaling and fonts) and the controls on it (qt_controls.cpp). For vcl/qt's own files only.
#pragma once

#include "vcl/forms.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPaintEvent;

namespace vcl::qt {

QColor qColour(TColor colour);
QString qText(const std::string& text);

// Definition sizes are for the definition's pixels per inch; Qt's logical pixels are 96 dpi.
class Scale {
public:
    explicit Scale(int pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {}
    int operator()(int value) const { return value * 96 / pixelsPerInch_; }

private:
    int pixelsPerInch_;
};

QFont qFont(const FontDesign& design, const Scale& scale);

// Three-dimensional edges in the classic colours: highlight and shadow.
extern const QColor highlight;
extern const QColor shadow;
void drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight);

// A widget of the program's own drawing, as a control paints it.
class PaintsChanged {
public:
    // Paints what changed in the widget now; nothing where it shows what it holds.
    virtual void paintChanged() = 0;

protected:
    ~PaintsChanged() = default;
};

// Such a widget on a Qt widget: it keeps the one area whose content changed since it last
// painted. Its setters mark what they change, which also asks Qt for the paint (update), so that
// it shows at the next idle paint if nothing paints it sooner; its paint clears the area, since
// Qt paints all of a widget's marked area in one paint.
template <class Widget> class Changing : public Widget, public PaintsChanged {
public:
    using Widget::Widget;
    void paintChanged() override {
        if (!changed_.isEmpty()) {
            this->repaint(changed_);
        }
    }

protected:
    void changed(const QRect& area) {
        changed_ |= area;
        this->update(area);
    }
    void painted() { changed_ = {}; }

private:
    QRect changed_;
};

// The form's window. Bevels are drawn on it, beneath every control, so that repainting a label
// that lies within a bevel paints the label alone.
class FormWidget : public QWidget {
public:
    struct Bevel {
        QRect rect;
        BevelShape shape;
        BevelCut style;
    };

    void addBevel(const Bevel& bevel) { bevels_.push_back(bevel); }
    // The edit keeps its place inside its sunken frame, which the form draws from then on, so
    // that a new text repaints the text alone.
    void frameEdit(QLineEdit* edit);

    // The handler, run so that the repaints it asks for wait until it returns, to be painted
    // then, before the window takes its next event: all in one pass over the window and one
    // send of its pixels to the server, instead of one of each for every control.
    std::function<void()> holdingRepaints(std::function<void()> handler);
    // Paints what changed in the widget now, or as the running handler returns.
    void repaintChanged(PaintsChanged& widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame {
        QRect rect;
        QLineEdit* edit;
    };
    std::vector<Bevel> bevels_;
    std::vector<Frame> frames_;
    // The handlers running, one within another, and the repaints they asked for.
    int handlers_ = 0;
    std::vector<PaintsChanged*> held_;
};

// A component made from its definition on the form, with its widget where it has one of its own
// (labels do; bevels, drawn by the form, and timers do not).
struct Made {
    std::unique_ptr<TComponent> component;
    QWidget* widget = nullptr;
};
Made MakeComponent(FormWidget* form, const ComponentDesign& design, const Scale& scale,
                   const Handlers& handlers);

} // namespace vcl::qt
