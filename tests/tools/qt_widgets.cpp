// SPDX-License-Identifier: MIT
#include "qt_widgets.h"

#include <QPaintEvent>

namespace qtwidgets {

// Notes the rectangle of each paint event under its receiver's name, through an event filter on
// the application that stays from construction to destruction, so qApp must exist at both.
PaintRecorder::PaintRecorder() {
    qApp->installEventFilter(this);
}

PaintRecorder::~PaintRecorder() {
    qApp->removeEventFilter(this);
}

long PaintRecorder::Count() const {
    long count = 0;
    for (const auto& [name, areas] : areas_) {
        count += static_cast<long>(areas.size());
    }
    return count;
}

bool PaintRecorder::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        areas_[object->objectName().toStdString()].push_back(
            static_cast<QPaintEvent*>(event)->rect());
    }
    // False passes the event on, so the widget still paints.
    return false;
}

} // namespace qtwidgets
