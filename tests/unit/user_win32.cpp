// SPDX-License-Identifier: MIT
#include "user_win32.h"
#include "user.h"

#include "vcl/win32/wide.h"
#include "vcl/win32/win32_names.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Drives and reads the form's Win32 controls, mostly by sending messages, which return once
// handled; calls belong on the thread that owns the window. form() finds the window by its class
// and find() a control by the name kept in a window property, and both throw rather than return
// null. Controls hold UTF-16 with two-character line breaks, the tests UTF-8 with one, so texts
// and offsets are converted on the way in and out. PaintsInTick counts paints by putting
// countingProcedure in front of the window procedures, the two sharing the file's two variables.
HWND form() {
    HWND window = FindWindowW(L"TForm1", nullptr);
    if (window == nullptr) {
        throw std::runtime_error("no form window");
    }
    return window;
}

const std::string* nameOf(HWND window) {
    // The property holds a pointer to a string that is borrowed here, never freed. It is null for
    // a window without the property.
    return static_cast<const std::string*>(GetPropW(window, vcl::win32::ControlNameProperty));
}

HWND find(const char* name) {
    struct Search {
        const char* name;
        HWND found;
    } search{name, nullptr};
    // The callback cannot capture anything, so the name and the result travel through its data
    // parameter. Nested children are visited too, so a control inside another is found.
    EnumChildWindows(
        form(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            const std::string* found = nameOf(window);
            if (found != nullptr && *found == wanted->name) {
                wanted->found = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return search.found;
}

// As the program reads it back: UTF-8, with "\n" line breaks.
std::string narrow(const std::wstring& value) {
    return vcl::Narrow(vcl::WithoutCr(value));
}

// Offsets in the tests' texts count a line break as one character; the edit control's, as two.
int toControl(const std::wstring& value, int offset) {
    int at = 0;
    // A carriage return moves the position but is not counted. In "ab\r\ncd", offset 3 gives 4,
    // the c, and offset 2 gives 2, in front of the whole break. An offset past the end gives the
    // length.
    for (int seen = 0; at < static_cast<int>(value.size()) && seen < offset; ++at) {
        if (value[static_cast<std::size_t>(at)] != L'\r') {
            ++seen;
        }
    }
    return at;
}

int fromControl(const std::wstring& value, int offset) {
    int result = 0;
    // The way back from toControl: in "ab\r\ncd", 4 gives 3.
    for (int i = 0; i < offset && i < static_cast<int>(value.size()); ++i) {
        if (value[static_cast<std::size_t>(i)] != L'\r') {
            ++result;
        }
    }
    return result;
}

std::pair<int, int> selection(HWND window) {
    DWORD start = 0;
    DWORD end = 0;
    // The positions are taken through the pointers because the message's return value has just 16
    // bits for each. Start is never greater than end, whichever way the text was selected.
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

// What a window paints of its client area into a bitmap of its own.
class Printed {
public:
    // Has the window draw itself into a bitmap, so nothing is read from the screen and the window
    // may be covered. The size is read here once, so a resize must come before.
    Printed(HWND window, LPARAM flags) {
        RECT area;
        GetClientRect(window, &area);
        width_ = area.right;
        height_ = area.bottom;
        HDC screen = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen);
        // Made to match the screen, not memory_: a new memory DC holds a monochrome bitmap, and a
        // match to that would lose the colours.
        bitmap_ = CreateCompatibleBitmap(screen, width_, height_);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(memory_, bitmap_);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory_), flags);
    }
    ~Printed() {
        // A bitmap cannot be deleted while a DC holds it, so the old one is put back first.
        SelectObject(memory_, old_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
    }
    // A copy would free the same handles twice.
    Printed(const Printed&) = delete;
    Printed& operator=(const Printed&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // GetPixel's colour has red in the lowest byte, as TColor does here.
    TColor at(int x, int y) const { return static_cast<TColor>(GetPixel(memory_, x, y)); }

private:
    int width_ = 0;
    int height_ = 0;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The window procedures of the controls whose paints are being counted, and the counts.
std::map<HWND, WNDPROC> countedProcedures;
// Points to a local map of PaintsInTick. While it is null, countingProcedure just passes messages
// on.
std::map<std::string, int>* paintCounts = nullptr;

bool ownerDrawn(HWND window) {
    // A static control's type is a number in the low bits, not a flag, so it is masked and
    // compared as a whole.
    return (GetWindowLongPtrW(window, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW;
}

// A control paints at WM_PAINT, or into a window's DC it is handed (WM_PRINTCLIENT); a label,
// which the form draws, at each WM_DRAWITEM the form takes for it, however it came (the static
// control itself may ask for one straight away).
LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (paintCounts != nullptr) {
        // An owner-drawn label is left out here because its paint also leads to a WM_DRAWITEM, and
        // one paint would count twice.
        if ((message == WM_PAINT || message == WM_PRINTCLIENT) && nameOf(window) != nullptr &&
            !ownerDrawn(window)) {
            ++(*paintCounts)[*nameOf(window)];
        }
        if (message == WM_DRAWITEM) {
            // This message goes to the parent, so the control painted is the item, not window.
            HWND item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
            if (nameOf(item) != nullptr) {
                ++(*paintCounts)[*nameOf(item)];
            }
        }
    }
    // The procedure that was replaced still does the work. It is called through CallWindowProcW
    // because the stored value may be a handle rather than a plain address.
    return CallWindowProcW(countedProcedures.at(window), window, message, wParam, lParam);
}

void takeWaitingMessages() {
    MSG message;
    // PeekMessageW returns at once when nothing waits, so this cannot block. Timers that are due
    // are run here too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

namespace user {

HWND ControlWindow(const char* name) {
    // Throws for an unknown name, so a test never gets a null window.
    return find(name);
}

void Idle() {
    // The system makes a window's paint a message once nothing else waits.
    takeWaitingMessages();
}

std::vector<TColor> Shown(const char* name) {
    HWND control = find(name);
    RECT area;
    GetClientRect(control, &area);
    // The window's own DC gives what is there now; the control is not asked to paint.
    HDC window = GetDC(control);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, area.right, area.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copied in one go, so that all pixels are of the same moment.
    BitBlt(memory, 0, 0, area.right, area.bottom, window, 0, 0, SRCCOPY);
    std::vector<TColor> pixels;
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) {
            pixels.push_back(static_cast<TColor>(GetPixel(memory, x, y)));
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, window);
    return pixels;
}

void RepaintWhole(const char* name) {
    // RDW_UPDATENOW has the paint done before the call returns; without it the paint would wait
    // for the message loop. The two nulls mean the whole client area.
    RedrawWindow(find(name), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

std::map<std::string, int> PaintsInTick(const char* timer) {
    // Paints left from earlier are done before counting starts, or they would be taken for the
    // tick's.
    takeWaitingMessages();
    std::map<std::string, int> counts;
    paintCounts = &counts;
    EnumChildWindows(
        form(),
        [](HWND window, LPARAM) -> BOOL {
            if (nameOf(window) != nullptr) {
                // SetWindowLongPtrW returns the procedure it replaces, which is kept for passing
                // messages on and for putting back.
                countedProcedures[window] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                    window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingProcedure)));
            }
            return TRUE;
        },
        0);
    // The enumeration visits children only, so the form is added by itself. It must be, since the
    // labels' WM_DRAWITEM arrives there.
    countedProcedures[form()] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(form(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingProcedure)));
    // What the timer does at its interval: the form's window has the timer's id by its name.
    const auto id = reinterpret_cast<WPARAM>(GetPropW(form(), vcl::Wide(timer).c_str()));
    if (id == 0) {
        throw std::runtime_error(std::string("no timer named ") + timer);
    }
    // Sent directly, the tick runs to its end here without waiting for the interval. No message
    // loop follows, so areas it merely invalidated are not counted.
    SendMessageW(form(), WM_TIMER, id, 0);
    // The procedures are put back before the map is cleared, because countingProcedure looks each
    // window up in it.
    for (const auto& [window, procedure] : countedProcedures) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    }
    countedProcedures.clear();
    paintCounts = nullptr;
    return counts;
}

std::string MemoText(const char* name) {
    return narrow(vcl::WindowText(find(name)));
}

void SetMemoText(const char* name, const std::string& value) {
    // The edit control breaks lines at "\r\n", so "a\nb" is set as "a\r\nb".
    SetWindowTextW(find(name), vcl::WithCrLf(vcl::Wide(value)).c_str());
}

void SelectInMemo(const char* name, int start, int length) {
    HWND memo = find(name);
    std::wstring value = vcl::WindowText(memo);
    // Both ends are converted separately, since the length grows with the breaks inside. In
    // "ab\ncd", start 1 and length 3 become 1 and 5.
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(toControl(value, start)),
                 toControl(value, start + length));
}

std::string MemoSelection(const char* name) {
    HWND memo = find(name);
    std::wstring value = vcl::WindowText(memo);
    auto [start, end] = selection(memo);
    // The offsets count carriage returns, so the text is cut first and converted after.
    return narrow(
        value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

int MemoCaret(const char* name) {
    HWND memo = find(name);
    // With nothing selected, both ends of the selection are the caret.
    return fromControl(vcl::WindowText(memo), selection(memo).second);
}

void TypeInMemo(const char* name, const std::string& value) {
    HWND memo = find(name);
    for (char c : value) {
        // WM_CHAR is what a key press ends up as, and Enter arrives as a carriage return. Each
        // char is sent as one character, so the text must be ASCII.
        SendMessageW(memo, WM_CHAR, c == '\n' ? WPARAM{'\r'} : static_cast<WPARAM>(c), 0);
    }
}

void UndoInMemo(const char* name) {
    // The character that Ctrl+Z types.
    SendMessageW(find(name), WM_CHAR, 0x1A, 0);
}

int MemoFirstVisibleLine(const char* name) {
    return static_cast<int>(SendMessageW(find(name), EM_GETFIRSTVISIBLELINE, 0, 0));
}

int MemoVisibleLineCount(const char* name) {
    HWND memo = find(name);
    RECT format{};
    // The formatting rectangle is where the text is laid out, which may be smaller than the client
    // area.
    SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(memo);
    // A DC from GetDC starts with the system's font, so the control's own is selected before
    // measuring.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(memo, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(memo, dc);
    const int lines = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    return std::min(static_cast<int>((format.bottom - format.top) / metrics.tmHeight),
                    lines - MemoFirstVisibleLine(name));
}

void ScrollMemoTo(const char* name, int line) {
    SendMessageW(find(name), EM_LINESCROLL, 0, line - MemoFirstVisibleLine(name));
}

int MemoScrolledAcross(const char* name) {
    HWND memo = find(name);
    // An empty text has no first character whose position could be asked for.
    if (GetWindowTextLengthW(memo) == 0) {
        return 0;
    }
    RECT format{};
    SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // Scrolled to the right, the first character lies left of the view, so its 16-bit x must be
    // read as signed: 0xFFF6 is -10, and with the left edge at 4 the scroll is 14.
    return format.left - static_cast<short>(LOWORD(SendMessageW(memo, EM_POSFROMCHAR, 0, 0)));
}

void SelectAllInEdit(const char* name) {
    // From 0 to -1 is the control's way to say the whole text.
    SendMessageW(find(name), EM_SETSEL, 0, -1);
}

std::string EditSelection(const char* name) {
    return MemoSelection(name);
}

void CheckRadio(const char* name) {
    // The button acts as if clicked with the mouse, so its parent is notified as well.
    SendMessageW(find(name), BM_CLICK, 0, 0);
}

void Click(const char* name) {
    SendMessageW(find(name), BM_CLICK, 0, 0);
}

std::vector<std::string> TabStops() {
    std::vector<std::string> names;
    HWND window = form();
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    for (HWND control = first; control != nullptr;) {
        const std::string* name = nameOf(control);
        // A control without a name shows up as "?" instead of being skipped.
        names.push_back(name != nullptr ? *name : "?");
        control = GetNextDlgTabItem(window, control, FALSE);
        // The search wraps round, so meeting the first control again ends it. The limit stops a
        // walk that never comes back there.
        if (control == first || names.size() > 50) {
            break;
        }
    }
    return names;
}

std::string FocusedControl() {
    // GetFocus knows just the calling thread's focus and gives null when there is none.
    const std::string* name = nameOf(GetFocus());
    return name != nullptr ? *name : "";
}

TColor PaintedColour(const char* name) {
    HWND control = find(name);
    RECT area;
    GetClientRect(control, &area);
    // The temporary lives to the end of the statement, so the pixel is read before its bitmap is
    // freed.
    return Printed(control, PRF_CLIENT).at(area.right / 2, area.bottom / 2);
}

TColor FormColourAt(int x, int y) {
    // The form's background is asked for as well, but not its child controls, as PRF_CHILDREN is
    // absent.
    return Printed(form(), PRF_CLIENT | PRF_ERASEBKGND).at(x, y);
}

TColor ShownColourAt(int x, int y) {
    // Off the screen, as a person sees the shown form: no message prints a control's frame
    // under Wine.
    HWND top = form();
    RedrawWindow(top, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    takeWaitingMessages();
    POINT point{x, y};
    // The screen's DC counts from the screen's corner. Whatever covers the form at this point
    // would be read instead, so it must be uncovered.
    ClientToScreen(top, &point);
    HDC screen = GetDC(nullptr);
    const auto colour = static_cast<TColor>(GetPixel(screen, point.x, point.y));
    ReleaseDC(nullptr, screen);
    return colour;
}

Rect ShownFormFrame() {
    HWND shown = nullptr;
    // Limited to this thread's top-level windows, so another program's window is never taken.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    if (shown == nullptr) {
        throw std::runtime_error("no form shown");
    }
    RECT frame;
    GetWindowRect(shown, &frame);
    // GetWindowRect's right and bottom are already one past the last pixel, as Rect wants.
    return {frame.left, frame.top, frame.right, frame.bottom};
}

Rect Place(const char* name) {
    RECT place;
    GetWindowRect(find(name), &place);
    // Null stands for the screen, and the RECT is passed as its two corner points.
    MapWindowPoints(nullptr, form(), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right, place.bottom};
}

Rect CaptionInk(const char* name) {
    HWND label = find(name);
    const Rect place = Place(name);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    // Room to the right and below, where a caption that does not fit would run.
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    // SWP_NOMOVE makes the zero position ignored, and SWP_NOREDRAW keeps the passing change of
    // size off the screen.
    SetWindowPos(label, nullptr, 0, 0, width + 100, height + 20, flags);
    Rect ink;
    {
        Printed image(label, PRF_CLIENT);
        // The corner is in the added room, where the background shows.
        const TColor background = image.at(image.width() - 1, image.height() - 1);
        // Inside out at first, so any ink pixel sets all sides and no ink leaves it empty.
        ink = {image.width(), image.height(), 0, 0};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (IsInk(image.at(x, y), background)) {
                    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                           std::max(ink.bottom, y + 1)};
                }
            }
        }
    }
    // The label gets its size back before either return.
    SetWindowPos(label, nullptr, 0, 0, width, height, flags);
    if (ink.empty()) {
        return {};
    }
    return {ink.left + place.left, ink.top + place.top, ink.right + place.left,
            ink.bottom + place.top};
}

} // namespace user
