// SPDX-License-Identifier: MIT
#include "xsession.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace xsession {
namespace {

// Sends one key event through XTest. The keysym is only turned into its key and no modifier is
// added, so "A" presses the same key as "a", without Shift. A name that Xlib doesn't know, or that
// no key carries, gives code 0 and throws.
void key(Display* display, const char* keysym, bool down) {
    KeySym sym = XStringToKeysym(keysym);
    KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) {
        throw std::runtime_error(std::string("no key for ") + keysym);
    }
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // Waits until the server has handled the event, so that a program started next, such as
    // xdotool on its own connection, acts after it.
    XSync(display, False);
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

void sleepFor(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

} // namespace

void KeyDown(Display* display, const char* keysym) {
    key(display, keysym, true);
}
void KeyUp(Display* display, const char* keysym) {
    key(display, keysym, false);
}

void HoldKey(Display* display, const char* keysym, std::chrono::milliseconds time) {
    KeyDown(display, keysym);
    sleepFor(time);
    KeyUp(display, keysym);
}

// Control goes down before the key and up after it, so the key's whole press falls within
// Control's.
void CtrlTap(Display* display, const char* keysym) {
    KeyDown(display, "Control_L");
    HoldKey(display, keysym, std::chrono::milliseconds(10));
    KeyUp(display, "Control_L");
}

void MoveTo(int x, int y) {
    // xdotool closes its connection, and so waits for the server, before it exits.
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void MoveToScreen(int screen, int x, int y) {
    run("xdotool mousemove --screen " + std::to_string(screen) + " " + std::to_string(x) + " " +
        std::to_string(y));
}

void Click() {
    run("xdotool click 1");
}

// With no owner for the selection Clipboard() reads "", so a later CopiedText() can't return text
// from an earlier copy.
void ClearClipboard(Display* display) {
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), None, CurrentTime);
    XSync(display, False);
}

// Reads through xclip until its output ends. An empty clipboard and a failed xclip look the same
// to the caller: "".
std::string Clipboard() {
    FILE* pipe = popen("xclip -o -selection clipboard 2>/dev/null", "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string text;
    std::array<char, 4096> buffer{};
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        text.append(buffer.data(), count);
    }
    pclose(pipe);
    return text;
}

// Polls until the clipboard holds something, as a program may take it some time after the key
// press. Any text ends the wait, old text too, so call ClearClipboard() before the copy. Returns
// "" when the limit passes.
std::string CopiedText(std::chrono::milliseconds limit) {
    std::string text;
    WaitFor(
        [&text] {
            text = Clipboard();
            return !text.empty();
        },
        limit);
    return text;
}

Rgb ScreenPixel(Display* display, int x, int y) {
    return Screenshot(display, x, y, 1, 1).at(0, 0);
}

Screenshot::Screenshot(Display* display, int x, int y, unsigned width, unsigned height)
    : image_(
          XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap)) {
    if (image_ == nullptr) {
        throw std::runtime_error("no pixels there");
    }
}

Screenshot::~Screenshot() {
    XDestroyImage(image_);
}

// Coordinates count from the screenshot's own corner, not the screen's, which is why ScreenPixel()
// asks for 0, 0 of a one-pixel image.
Rgb Screenshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_->width || y >= image_->height) {
        throw std::out_of_range("outside the screenshot");
    }
    unsigned long pixel = XGetPixel(image_, x, y);
    // Takes the pixel as eight bits each of red, green and blue, red highest: 0xFF8000 gives 255,
    // 128, 0.
    return {static_cast<unsigned>(pixel >> 16 & 0xFF), static_cast<unsigned>(pixel >> 8 & 0xFF),
            static_cast<unsigned>(pixel & 0xFF)};
}

// The position is relative to the root window that the pointer is on, which need not be the
// default screen's. Pass screen to learn which one it is; it becomes -1 if no root matches.
Point PointerPosition(Display* display, int* screen) {
    Window root = 0;
    Window child = 0;
    Point at;
    int windowX = 0;
    int windowY = 0;
    unsigned buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &at.x, &at.y, &windowX,
                  &windowY, &buttons);
    if (screen != nullptr) {
        *screen = -1;
        for (int i = 0; i < ScreenCount(display); ++i) {
            if (RootWindow(display, i) == root) {
                *screen = i;
            }
        }
    }
    return at;
}

Window ShowColourWindow(Display* display, int x, int y, unsigned width, unsigned height, Rgb colour,
                        bool managed) {
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from placing or framing the window, so an unmanaged
    // one appears exactly at x, y.
    attributes.override_redirect = managed ? False : True;
    // The reverse of Screenshot::at(): 255, 128, 0 becomes 0xFF8000. Each part must be at most
    // 255, or it spills into its neighbour.
    attributes.background_pixel = colour.red << 16 | colour.green << 8 | colour.blue;
    Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(display, window, "another program");
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

// Blank lines are kept, and a last line without a newline counts too; empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a limit
// of zero. It runs on the caller's thread, and a slow one can overrun the limit.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        sleepFor(std::chrono::milliseconds(20));
    }
    return true;
}

Program::Program(const std::vector<std::string>& command,
                 const std::vector<std::string>& extraEnvironment) {
    // The pointers lead into command's strings, which stay alive until the exec; execvp needs the
    // closing null.
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    char stderrTemplate[] = "/tmp/horone-stderr-XXXXXX";
    int stderrFile = mkstemp(stderrTemplate);
    char runtimeTemplate[] = "/tmp/horone-runtime-XXXXXX";
    if (stderrFile < 0 || mkdtemp(runtimeTemplate) == nullptr) {
        throw std::runtime_error("no temporary files");
    }
    stderrPath_ = stderrTemplate;
    runtimeDir_ = runtimeTemplate;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(stderrFile, 2);
        // What programs print on standard output (openbox's notes) is no test's business.
        int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, 1);
        // Qt asks for a private runtime folder and says so where it has none.
        setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        // Applied after XDG_RUNTIME_DIR, so an entry can replace it. "A=b=c" sets A to "b=c",
        // split at the first sign; a bare "A" removes the variable.
        for (const std::string& entry : extraEnvironment) {
            auto equals = entry.find('=');
            if (equals == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
        }
        execvp(arguments[0], arguments.data());
        // Reached only if the exec fails. _exit leaves the test's own exit handlers and buffered
        // output alone in this copy of it; the parent sees status 127.
        _exit(127);
    }
    close(stderrFile);
}

// The wait after the kill reaps the child, so no zombie stays behind. A program that has already
// ended was reaped by Running().
Program::~Program() {
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(stderrPath_.c_str());
    rmdir(runtimeDir_.c_str());
}

// Also collects the exit status, once: after that the pid is no longer ours and must not be waited
// for or killed. An exit with 3 is kept as 3, a death by SIGKILL (9) as 137.
bool Program::Running() {
    if (status_ >= 0 || pid_ <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// If the limit passes first the result is negative, since Running() takes any status_ from zero up
// as ended.
int Program::WaitForExit(std::chrono::milliseconds limit) {
    WaitFor([this] { return !Running(); }, limit);
    return status_;
}

// Reads the file afresh from its start, so it can be called again and again while the program
// still writes.
std::string Program::Stderr() const {
    std::ifstream in(stderrPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

PrivateServer::PrivateServer(const std::vector<std::string>& screens,
                             const std::vector<std::string>& options) {
    // The server takes a free display number itself and writes it, a line of its own, where
    // -displayfd says: its standard error, which the test keeps.
    std::vector<std::string> command{"Xvfb", "-displayfd", "2", "-noreset", "-nolisten", "tcp"};
    command.insert(command.end(), options.begin(), options.end());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        command.insert(command.end(), {"-screen", std::to_string(i), screens[i]});
    }
    server_ = std::make_unique<Program>(command);
    auto numbered = [this] {
        for (const std::string& line : Lines(server_->Stderr())) {
            // The server's messages share this stream, so only a line of one to five digits counts
            // as the number. The longest, ":99999", fits name with its closing zero.
            if (!line.empty() && line.size() < 6 &&
                line.find_first_not_of("0123456789") == std::string::npos) {
                // Not ":" + line, about which GCC 12 warns wrongly.
                char name[8];
                std::snprintf(name, sizeof name, ":%d", std::stoi(line));
                name_ = name;
                return true;
            }
        }
        return false;
    };
    // A server that has ended stops the wait early; the name then tells whether it ever gave its
    // number.
    ready_ = WaitFor([&] { return numbered() || !server_->Running(); }, std::chrono::seconds(10)) &&
             !name_.empty();
}

namespace {

// One window property as it is stored: its type, its item size and its items.
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<long> items;
    std::string bytes;
};

// Reads at most 4096 units of four bytes: 4096 items of 32 bits, or 16384 bytes of text. A missing
// property or a failed request leaves type None, which callers test. A 16-bit property keeps its
// type but yields no items.
Property property(Display* display, Window window, const char* name) {
    Property result;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False,
                           AnyPropertyType, &result.type, &result.format, &count, &after,
                           &data) != Success) {
        return {};
    }
    if (data != nullptr && result.format == 8) {
        result.bytes.assign(reinterpret_cast<char*>(data), count);
    } else if (data != nullptr && result.format == 32) {
        // Xlib hands 32-bit items over as longs.
        auto* items = reinterpret_cast<long*>(data);
        result.items.assign(items, items + count);
    }
    XFree(data);
    return result;
}

// Gives -1 unless the property holds exactly one 32-bit item, so a missing one and a list look
// alike.
long cardinal(Display* display, Window window, const char* name) {
    Property value = property(display, window, name);
    return value.items.size() == 1 ? value.items[0] : -1;
}

// Goes depth levels down and stops at the first match. The window needs a name as well as the pid,
// because a program can own unnamed helper windows that carry its pid.
Window search(Display* display, Window window, pid_t pid, int depth) {
    if (cardinal(display, window, "_NET_WM_PID") == pid &&
        TextProperty(display, window, "WM_NAME") != "") {
        return window;
    }
    if (depth == 0) {
        return 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = search(display, children[i], pid, depth - 1);
        }
        XFree(children);
    }
    return found;
}

} // namespace

Window ClientOf(Display* display, pid_t pid) {
    // Where a window manager lists its clients, one request names them all; a client that has
    // just ended may still be listed, its window gone, which is no error here.
    XSync(display, False);
    // The handler is one for the whole process, and Xlib's default one ends the program on an
    // error. The sync before this line lets errors of earlier requests reach the usual handler.
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window found = 0;
    Property listed = property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST");
    // Only a missing list leads to the tree search; a list that is there but empty means no
    // client, and the result is 0.
    if (listed.type == None) {
        found = search(display, DefaultRootWindow(display), pid, 3);
    }
    for (long id : listed.items) {
        auto window = static_cast<Window>(id);
        if (found == 0 && cardinal(display, window, "_NET_WM_PID") == pid &&
            TextProperty(display, window, "WM_NAME") != "") {
            found = window;
        }
    }
    // Errors still on their way must arrive while the ignoring handler is in place, so this comes
    // before the old one returns.
    XSync(display, False);
    XSetErrorHandler(before);
    return found;
}

Window MappedClientOf(Display* display, pid_t pid, std::chrono::milliseconds limit) {
    Window window = 0;
    bool shown = WaitFor(
        [&] {
            window = ClientOf(display, pid);
            XWindowAttributes attributes{};
            return window != 0 && XGetWindowAttributes(display, window, &attributes) &&
                   attributes.map_state == IsViewable;
        },
        limit);
    return shown ? window : 0;
}

// Gives the stored bytes whatever their type; a missing property, an empty one and one of 32-bit
// items all give "".
std::string TextProperty(Display* display, Window window, const char* name) {
    return property(display, window, name).bytes;
}

bool HasProperty(Display* display, Window window, const char* name) {
    return property(display, window, name).type != None;
}

// The state property is a list of atoms, so the name is turned into its atom and looked for among
// them.
bool HasState(Display* display, Window window, const char* state) {
    auto wanted = static_cast<long>(XInternAtom(display, state, False));
    for (long atom : property(display, window, "_NET_WM_STATE").items) {
        if (atom == wanted) {
            return true;
        }
    }
    return false;
}

// cardinal()'s -1 for a property that isn't there becomes 0, the same as when no window is active.
Window ActiveWindow(Display* display) {
    long window = cardinal(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
    return window < 0 ? 0 : static_cast<Window>(window);
}

} // namespace xsession
