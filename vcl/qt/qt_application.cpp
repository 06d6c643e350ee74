// SPDX-License-Identifier: MIT
// Qt backend of TApplication: a QApplication on the X11 platform with the classic "Windows"
// style, the Japanese font faces mapped to installed ones, and the key events of the program's
// window fed to the screen services' key-state table.
#include "vcl/forms.h"

#include "screen/keystate.h"
#include "x11_display.h"
#include "x11_keys.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleFactory>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Watches every key event of the application without taking it from its control.
class KeyWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // On X11 the native scan code is the key code, and the native virtual key the
            // keysym.
            screen::NoteKeyEvent(key->nativeScanCode(),
                                 vcl::VirtualKeyFromKeysym(key->nativeVirtualKey()),
                                 event->type() == QEvent::KeyPress, key->isAutoRepeat());
        }
        return QObject::eventFilter(watched, event);
    }
};

// The faces definitions name, and what stands in for them where they are not installed.
void substituteFonts() {
    const struct {
        const char* face;
        QStringList standIns;
    } faces[] = {
        {"ＭＳ Ｐゴシック",
         {"IPAPGothic", "IPAexGothic", "VL PGothic", "Noto Sans CJK JP", "DejaVu Sans"}},
        {"ＭＳ ゴシック",
         {"IPAGothic", "IPAexGothic", "VL Gothic", "Noto Sans Mono CJK JP", "DejaVu Sans Mono"}},
        {"ＭＳ 明朝", {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "DejaVu Serif"}},
    };
    for (const auto& entry : faces) {
        QFont::insertSubstitutions(QString::fromUtf8(entry.face), entry.standIns);
    }
}

const char* programName() {
    return program_invocation_short_name;
}

QtMessageHandler qtMessages = nullptr;

// What reaches standard error is the program's own few lines. Qt's are notes to a developer
// about the environment: a theme or a bus it can't ask, a locale that is not UTF-8, a style or
// scaling setting meant for other Qt programs; each Qt version has others, and the user has
// nothing to do about any of them. Only a fatal one, which ends the program, says why.
//
// Qt says in two lines that the X server went away, then ends the program through its exit
// handlers while other connections are broken too. One line, and out.
void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("X11 connection broke"))) {
        std::fprintf(stderr, "%s: the connection to the X display was lost\n", programName());
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        qtMessages(type, context, message);
    }
}

} // namespace

struct TApplication::Impl {
    // The program takes no command line: Qt sees only the program's name.
    int argc = 1;
    char name[16] = "horone";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    KeyWatcher keys;
};

TApplication::TApplication() : impl_(std::make_unique<Impl>()) {}

// Forms go before the QApplication that their widgets need.
TApplication::~TApplication() {
    forms_.clear();
    impl_->application.reset();
}

void TApplication::Initialize() {
    // The pointer and the pixels are read through X, so the window lives there too, also in a
    // Wayland session. Tests choose the offscreen platform.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Qt waits for the server before it paints again over pixels it last sent through
        // shared memory: a round trip for each of a tick's repaints. Sent over the socket, the
        // few small rectangles cost less than that wait.
        if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
            qputenv("QT_XCB_NO_MITSHM", "1");
        }
        // Qt 6.8 crashes when a pointer device comes or goes while it runs (a seat that gets
        // its first pointer, a master device removed). Nothing here needs X input 2: the wheel,
        // touch and tablets reach the window as core pointer events.
        if (!qEnvironmentVariableIsSet("QT_XCB_NO_XI2")) {
            qputenv("QT_XCB_NO_XI2", "1");
        }
        // Qt would abort with many lines where no display can be opened, and paint nothing but
        // warnings, many a second, on a screen of palette colours.
        const vcl::XDisplayCheck display = vcl::CheckXDisplay();
        if (!display.opened) {
            const char* name = std::getenv("DISPLAY");
            std::fprintf(stderr, "%s: cannot open the X display %s\n", programName(),
                         name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)");
            std::exit(1);
        }
        if (display.depth < 15 || !display.trueColour) {
            std::fprintf(stderr,
                         "%s: the X screen has %d-bit colour; %s needs a screen of 15 bits or "
                         "more\n",
                         programName(), display.depth, programName());
            std::exit(1);
        }
    }
    qtMessages = qInstallMessageHandler(watchMessages);
    impl_->application = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    QApplication::setStyle(QStyleFactory::create("Windows"));
    substituteFonts();
    impl_->application->installEventFilter(&impl_->keys);
    // A window that is not active sees no releases, so its keys read up; one that becomes
    // active starts from the keys held then, as the user clicked it or switched to it.
    QObject::connect(impl_->application.get(), &QGuiApplication::applicationStateChanged,
                     [](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive) {
                             screen::NoteWindowDeactivated();
                             return;
                         }
                         auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
                         screen::NoteWindowActivated(
                             vcl::HeldKeys(x11 != nullptr ? x11->display() : nullptr));
                     });
}

void TApplication::SetTitle(const std::string& title) {
    QCoreApplication::setApplicationName(QString::fromStdString(title));
}

void TApplication::reportFailedStart(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", programName(), reason.c_str());
    impl_->application.reset();
}

void TApplication::Run() {
    if (forms_.empty()) {
        return;
    }
    forms_.front()->Show();
    QApplication::exec();
    // Everything of Qt's goes before the program ends, not among the static destructors.
    forms_.clear();
    impl_->application.reset();
}
