// SPDX-License-Identifier: MIT
// Writes the window's icon, the form definition's 16 x 16 picture, as the PNG files of an icon
// theme: OUTDIR/NxN/apps/horone.png, at 16 and at whole multiples of it up to 256. Each pixel
// becomes a square, so the larger icons are the same picture, as crisp as the small one.
//   horone_icons OUTDIR
#include "app/unit1_dfm.h"
#include "vcl/formdef.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const vcl::FormDesign form = vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    const vcl::IconImage& icon = form.icon;
    if (icon.pixels.empty()) {
        std::fprintf(stderr, "%s: the form definition has no icon\n", argv[0]);
        return 1;
    }
    QImage picture(reinterpret_cast<const uchar*>(icon.pixels.data()), icon.width, icon.height,
                   QImage::Format_ARGB32);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        QString file = folder + "/horone.png";
        // Scaled without smoothing, Qt's default.
        QImage scaled = picture.scaled(size, size);
        if (!QDir().mkpath(folder) || !scaled.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
