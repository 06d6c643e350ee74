// SPDX-License-Identifier: MIT
// What display tests do as a person at the screen would: hold and tap keys through XTEST, move
// and click the pointer with xdotool, read the clipboard with xclip, and look at screen pixels.
// Also starts the real program and finds its window.
#pragma once

// Include it after GoogleTest, whose headers Xlib's None and Bool macros would break.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace xsession {

// Presses or releases a key by its keysym name ("Control_R", "Right", "a").
void KeyDown(Display* display, const char* keysym);
void KeyUp(Display* display, const char* keysym);
// Holds a key for a while, then lets go.
void HoldKey(Display* display, const char* keysym, std::chrono::milliseconds time);
// A short press with Ctrl held, as for Ctrl+A.
void CtrlTap(Display* display, const char* keysym);

// xdotool: moves the pointer to a root position (of the X screen given, else of the default
// one), clicks the left button where it is.
void MoveTo(int x, int y);
void MoveToScreen(int screen, int x, int y);
void Click();

// The clipboard's text as xclip reads it; empty while nothing owns the clipboard.
std::string Clipboard();
// What a copy puts on the clipboard, once it is there; empty where nothing came within the limit.
std::string CopiedText(std::chrono::milliseconds limit);
// Leaves the clipboard with no owner, so that what a copy puts there is told apart from what
// was there before (Wine keeps the clipboard in a process of its own, beyond the program's
// end, and takes a copy over a moment later).
void ClearClipboard(Display* display);

struct Rgb {
    unsigned red;
    unsigned green;
    unsigned blue;
    bool operator==(const Rgb&) const = default;
};
// One pixel of the screen, from a 24-bit TrueColor root.
Rgb ScreenPixel(Display* display, int x, int y);

// A rectangle of the screen as it is now, from a 24-bit TrueColor root.
class Screenshot {
public:
    Screenshot(Display* display, int x, int y, unsigned width, unsigned height);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    // A pixel, from the rectangle's top-left corner.
    Rgb at(int x, int y) const;

private:
    XImage* image_;
};

struct Point {
    int x = 0;
    int y = 0;
};
// Where the pointer is, in root coordinates of the X screen it is on, and which screen that is.
Point PointerPosition(Display* display, int* screen = nullptr);

// A window of one colour, mapped on top and painted when this returns. Unmanaged ones lie above
// everything and take no focus; a managed one is placed and focused by the window manager.
Window ShowColourWindow(Display* display, int x, int y, unsigned width, unsigned height, Rgb colour,
                        bool managed = false);

// A program's output or the clipboard's text, a line each.
std::vector<std::string> Lines(const std::string& text);

// Waits until the condition holds or the time is up; true if it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(5));

// A program started by a test, with its standard error kept in a file.
class Program {
public:
    // command: the program and its arguments; extraEnvironment: NAME=value entries added to
    // the program's environment, and NAME entries taken out of it.
    explicit Program(const std::vector<std::string>& command,
                     const std::vector<std::string>& extraEnvironment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status once it has ended within the limit, else -1.
    int WaitForExit(std::chrono::milliseconds limit);
    bool Running();
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string stderrPath_;
    std::string runtimeDir_;
};

// An X server of a test's own, on a free display number, with the given screens
// ("800x600x16" each), ready when the constructor returns; gone with the object.
class PrivateServer {
public:
    explicit PrivateServer(const std::vector<std::string>& screens,
                           const std::vector<std::string>& options = {});
    // ":51" and so on.
    const std::string& name() const { return name_; }
    bool ready() const { return ready_; }
    Program& process() { return *server_; }

private:
    std::string name_;
    std::unique_ptr<Program> server_;
    bool ready_ = false;
};

// The top-level client window of a process (by _NET_WM_PID), or 0: among those that the window
// manager lists, or anywhere near the root where none runs.
Window ClientOf(Display* display, pid_t pid);
// The process's top-level client window once it is mapped and viewable, or 0 when it is not
// within the limit.
Window MappedClientOf(Display* display, pid_t pid, std::chrono::milliseconds limit);
// A string property as UTF-8 (UTF8_STRING or STRING), or "".
std::string TextProperty(Display* display, Window window, const char* name);
// Whether the window has the property at all.
bool HasProperty(Display* display, Window window, const char* name);
// Whether _NET_WM_STATE holds the named state.
bool HasState(Display* display, Window window, const char* state);
// The root window's active window as the window manager says.
Window ActiveWindow(Display* display);

} // namespace xsession
