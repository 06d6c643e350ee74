// SPDX-License-Identifier: MIT
// The floor of start-up for bench/startup.sh: a Qt program with one label, the form's caption on
// the form's colour, started and timed as the program is.
#include "app/unit1_dfm.h"
#include "colour/colour.h"
#include "vcl/formdef.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const vcl::FormDesign form = vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    const TColor colour = ResolveColor(form.color);
    const QString caption = QString::fromStdString(form.caption);
    QLabel label(caption);
    label.setWindowTitle(caption);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, QColor(static_cast<int>(RedChannel(colour)),
                                              static_cast<int>(GreenChannel(colour)),
                                              static_cast<int>(BlueChannel(colour))));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.resize(form.clientWidth, form.clientHeight);
    label.show();
    return QApplication::exec();
}
