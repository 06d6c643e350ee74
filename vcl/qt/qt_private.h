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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame {
        QRect rect;
        QLineEdit* edit;
    };
    std::vector<Bevel> bevels_;
    std::vector<Frame> frames_;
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
