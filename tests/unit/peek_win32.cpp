// SPDX-License-Identifier: MIT
#include "peek.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

// Looks for a top-level window by its class alone, whatever its title. The lookups by name and the
// tab order start from this window, so without it they throw here.
HWND form() {
    HWND window = FindWindowW(L"TForm1", nullptr);
    if (window == nullptr) {
        throw std::runtime_error("no form window");
    }
    return window;
}

// The name hangs on the window as a property that points to a string. Windows without the property
// give null, which every caller tests for; the string is only borrowed and must not be freed here.
const std::string* nameOf(HWND window) {
    return static_cast<const std::string*>(GetPropW(window, L"HoroneName"));
}

HWND find(const char* name) {
    // Carries the wanted name in and the window out through the callback's one LPARAM, as a lambda
    // that captures nothing is needed to serve as a Win32 callback.
    struct Search {
        const char* name;
        HWND found;
    } search{name, nullptr};
    // Visits nested children too. The result is ignored because it says nothing of whether a name
    // matched; search.found does.
    EnumChildWindows(
        form(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(data);
            const std::string* found = nameOf(window);
            if (found != nullptr && *found == wanted->name) {
                wanted->found = window;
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

std::wstring text(HWND window) {
    // One more than the length, for the terminator that GetWindowTextW writes. It returns the
    // count without it, and the resize below cuts the string to that: 5 characters use a buffer of
    // 6.
    std::wstring result(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    result.resize(static_cast<std::size_t>(
        GetWindowTextW(window, result.data(), static_cast<int>(result.size()))));
    return result;
}

std::string narrow(const std::wstring& value) {
    std::string result;
    for (wchar_t c : value) {
        // Dropping each carriage return turns the control's CR LF into the single line feed that
        // the tests expect.
        if (c != L'\r') {
            // The tests' texts are ASCII.
            result += static_cast<char>(c);
        }
    }
    return result;
}

// Offsets in the tests' texts count a line break as one character; the edit control's, as two.
int toControl(const std::wstring& value, int offset) {
    // Walks until offset characters other than carriage returns have passed. In "ab\r\ncd", offset
    // 3 gives 4, the start of "cd", and offset 2 gives 2, before the break. An offset past the end
    // gives the text's length.
    int at = 0;
    for (int seen = 0; at < static_cast<int>(value.size()) && seen < offset; ++at) {
        if (value[static_cast<std::size_t>(at)] != L'\r') {
            ++seen;
        }
    }
    return at;
}

int fromControl(const std::wstring& value, int offset) {
    // The reverse of toControl: counts what is not a carriage return before the offset, so 4 in
    // "ab\r\ncd" is 3 again.
    int result = 0;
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
    // Asks through the two pointers because the message's return value has only 16 bits for each
    // end. The start is the lower offset whichever way the selection was made.
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

// One pixel of what a window paints of its client area into a bitmap of its own.
TColor printedPixel(HWND window, int x, int y, LPARAM flags) {
    RECT area;
    GetClientRect(window, &area);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Sent, not posted, so the painting is done before the pixel is read.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), flags);
    COLORREF pixel = GetPixel(memory, x, y);
    // A bitmap cannot be deleted while a context holds it, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // COLORREF has red in its lowest byte, as TColor does, so no channels need swapping.
    return static_cast<TColor>(pixel);
}

} // namespace

namespace peek {

std::string MemoText(const char* name) {
    return narrow(text(find(name)));
}

void SetMemoText(const char* name, const std::string& value) {
    std::wstring crlf;
    for (char c : value) {
        if (c == '\n') {
            // The edit control breaks lines at CR LF only. The value is expected to hold bare line
            // feeds, as narrow gives them back.
            crlf += L'\r';
        }
        crlf += static_cast<wchar_t>(c);
    }
    SetWindowTextW(find(name), crlf.c_str());
}

void SelectInMemo(const char* name, int start, int length) {
    HWND memo = find(name);
    std::wstring value = text(memo);
    // The first offset is the anchor and the second the caret, so a negative length selects
    // backwards. In "first\nsecond\n", start 13 and length -7 become 15 and 7. Both ends are
    // converted on their own, since the breaks before each differ.
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(toControl(value, start)),
                 toControl(value, start + length));
}

std::string MemoSelection(const char* name) {
    HWND memo = find(name);
    std::wstring value = text(memo);
    auto [start, end] = selection(memo);
    // The offsets count carriage returns, so the cut is made in the control's own text and only
    // the piece is narrowed.
    return narrow(
        value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

int MemoCaret(const char* name) {
    HWND memo = find(name);
    // With nothing selected both ends are the caret, and the second is converted to the tests' way
    // of counting.
    return fromControl(text(memo), selection(memo).second);
}

void SelectAllInEdit(const char* name) {
    // For an edit control, 0 and -1 mean the whole text.
    SendMessageW(find(name), EM_SETSEL, 0, -1);
}

std::string EditSelection(const char* name) {
    return MemoSelection(name);
}

void CheckRadio(const char* name) {
    // Acts as a press and release of the mouse, so the button's parent is notified as for a user's
    // click.
    SendMessageW(find(name), BM_CLICK, 0, 0);
}

void Click(const char* name) {
    SendMessageW(find(name), BM_CLICK, 0, 0);
}

std::vector<std::string> TabStops() {
    std::vector<std::string> names;
    HWND window = form();
    // A null control asks for the first tab stop; each later call gives the one after the control
    // passed in.
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    for (HWND control = first; control != nullptr;) {
        const std::string* name = nameOf(control);
        // An unnamed stop is kept as "?", so it shows up in a comparison.
        names.push_back(name != nullptr ? *name : "?");
        control = GetNextDlgTabItem(window, control, FALSE);
        // The order wraps round, so meeting the first again ends the walk. The count ends it too
        // if the first is never met again.
        if (control == first || names.size() > 50) {
            break;
        }
    }
    return names;
}

std::string FocusedControl() {
    // GetFocus sees only windows of the calling thread, so this has to run on the one that owns
    // the form.
    const std::string* name = nameOf(GetFocus());
    return name != nullptr ? *name : "";
}

TColor PaintedColour(const char* name) {
    HWND control = find(name);
    RECT area;
    GetClientRect(control, &area);
    return printedPixel(control, area.right / 2, area.bottom / 2, PRF_CLIENT);
}

TColor FormColourAt(int x, int y) {
    // The erase flag has the form fill in its background as well. Child windows are not asked for,
    // so the controls do not cover the point.
    return printedPixel(form(), x, y, PRF_CLIENT | PRF_ERASEBKGND);
}

bool LabelShowsWholeCaption(const char* name) {
    HWND label = find(name);
    std::wstring caption = text(label);
    HDC dc = GetDC(label);
    // A context from GetDC starts with the system font, and measuring in that would give another
    // width than the label's own font.
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT area;
    GetClientRect(label, &area);
    // A client area starts at 0, so its right edge is its width.
    return area.right >= extent.cx;
}

} // namespace peek
