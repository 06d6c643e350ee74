// SPDX-License-Identifier: MIT
// The floor of the sampling tick in a Qt program: the screen services' two reads on a Qt timer
// 20 times a second, with a shown window of the form's size that never changes. What the program
// costs beyond it is its own; what this costs beyond horone_floor is Qt's event loop.
#include "app/unit1_dfm.h"
#include "screen/screen.h"
#include "vcl/formdef.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const vcl::FormDesign form = vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    QWidget window;
    window.setWindowTitle(QString::fromStdString(form.caption));
    window.resize(form.clientWidth, form.clientHeight);
    window.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [] {
        TPoint point;
        if (screen::GetCursorPos(&point)) {
            screen::GetScreenPixel(point.X, point.Y);
        }
    });
    timer.start();
    return QApplication::exec();
}
