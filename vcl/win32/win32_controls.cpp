// SPDX-License-Identifier: MIT
// The Win32 backend's controls: TLabel on an owner-drawn STATIC that the form paints, TEdit on
// EDIT, TPanel on a window class of its own, TBevel drawn on the form, TRadioButton on
// BS_AUTORADIOBUTTON buttons in one group, TMemo on a multi-line EDIT, TButton on a push button,
// TTimer on SetTimer.
// The program's headers before windows.h, whose macros would clash with their names.
#include "win32_private.h"

#include "wide.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace vcl::win32 {

// A TColor and a COLORREF share their layout; system colours resolve first.
COLORREF colourRef(TColor colour) {
    return static_cast<COLORREF>(ResolveColor(colour));
}

} // namespace vcl::win32

namespace {

using namespace vcl::win32;
using vcl::Narrow;
using vcl::Wide;

void repaintNow(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// Draws a control of the program's own drawing into its window at once, as it prints itself: a
// paint's erasing and update region, and an edit's hiding and showing its caret, cost more than
// the drawing under Wine.
void drawNow(HWND window) {
    HDC dc = GetDC(window);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ReleaseDC(window, dc);
    ValidateRect(window, nullptr);
}

// What a control of the program's drawing keeps: whether it has a change still to paint. Its
// setter sets it and marks the window for painting (InvalidateRect), so that the change shows at
// the next idle paint if nothing paints it sooner; every paint of the control clears it; Repaint
// paints now where it is set. Kept by the control, not asked of the window's update region:
// under Wine each such question is a call to the Wine server, at every Repaint of every tick.
class Changed {
public:
    void mark(HWND window, BOOL erase) {
        changed_ = true;
        InvalidateRect(window, nullptr, erase);
    }
    void painted() { changed_ = false; }
    explicit operator bool() const { return changed_; }

private:
    // Until the control first paints.
    bool changed_ = true;
};

// An edit box with a procedure of the program's before its own, which the program's calls on.
class SubclassedEdit {
public:
    SubclassedEdit(HWND edit, WNDPROC procedure) : edit_(edit) {
        SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        own_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    }
    ~SubclassedEdit() {
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own_));
        SetWindowLongPtrW(edit_, GWLP_USERDATA, 0);
    }
    SubclassedEdit(const SubclassedEdit&) = delete;
    SubclassedEdit& operator=(const SubclassedEdit&) = delete;

    template <class Control> static Control* Of(HWND edit) {
        return static_cast<Control*>(
            reinterpret_cast<SubclassedEdit*>(GetWindowLongPtrW(edit, GWLP_USERDATA)));
    }
    // The edit box's own answer.
    LRESULT own(UINT message, WPARAM wParam, LPARAM lParam) const {
        return CallWindowProcW(own_, edit_, message, wParam, lParam);
    }

private:
    HWND edit_;
    WNDPROC own_ = nullptr;
};

class Win32Label final : public TLabel, public DrawnLabel {
public:
    Win32Label(FormSurface& form, WindowedControl& child, const vcl::ComponentDesign& design);
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    void Repaint() override;
    HWND window() const override { return child_.window; }
    void condenseToFit() override;
    void fit() override;
    void paint(HDC dc, const RECT& area) override;

private:
    // Where each character of the text ends, from its start, in the face's own widths.
    std::vector<int> ends(const std::wstring& text) const;
    // A width in the face's own widths as it is drawn.
    int drawnWidth(int natural) const;
    // Measures the caption once, for every paint until it changes.
    void measure();

    FormSurface& form_;
    WindowedControl& child_;
    Changed changed_;
    std::string caption_;
    std::wstring text_;
    // Each character's advance in the face's own widths.
    std::vector<int> advances_;
    // The caption is drawn at condensedTo / condensedFrom of its width.
    int condensedTo_ = 1;
    int condensedFrom_ = 1;
};

// A value that the program sets at every tick would have the edit control lay its text out and
// shape it again, and Wine does both again at every paint too: such a value waits beside the
// control, drawn by valueProcedure where the control would draw it, and becomes the control's
// text when anything but a paint reaches the control (a click, a key, the focus, a reader asking
// for its text), so that all the control does sees the value shown. With the focus in the edit
// the value is its text at once.
class Win32Edit final : public TEdit, public SubclassedEdit {
public:
    Win32Edit(WindowedControl& child, WNDPROC procedure)
        : SubclassedEdit(child.window, procedure), child_(child), value_(Wide(child.design->text)) {
    }
    std::string Text() const override { return Narrow(shown()); }
    void SetText(const std::string& text) override {
        std::wstring value = Wide(text);
        // The edit would drop its selection on every WM_SETTEXT, even of the same text.
        if (value == shown()) {
            return;
        }
        value_ = std::move(value);
        waiting_ = true;
        changed_.mark(child_.window, FALSE);
        if (GetFocus() == child_.window) {
            give();
        }
    }
    void Repaint() override {
        if (!changed_) {
            return;
        }
        if (waiting_) {
            drawNow(child_.window);
        } else {
            UpdateWindow(child_.window);
        }
    }
    // What valueProcedure does with a message before the control: true when it answered it.
    bool handle(UINT message, WPARAM wParam, LRESULT& result);

private:
    std::wstring shown() const { return waiting_ ? value_ : vcl::WindowText(child_.window); }
    // The waiting value becomes the control's text.
    void give() {
        waiting_ = false;
        own(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value_.c_str()));
    }
    // Paints the waiting value as the control paints its text; false where the control would
    // paint it otherwise: disabled, or too wide for its place.
    bool paint();
    bool draw(HDC dc) const;

    WindowedControl& child_;
    Changed changed_;
    std::wstring value_;
    bool waiting_ = false;
};

class Win32Panel final : public TPanel {
public:
    Win32Panel(WindowedControl& child, TColor colour) : child_(child), colour_(colour) {}
    TColor Color() const override { return colour_; }
    void SetColor(TColor color) override {
        if (color != colour_) {
            colour_ = color;
            // It fills all of itself: nothing to erase first.
            changed_.mark(child_.window, FALSE);
        }
    }
    void Repaint() override {
        if (changed_) {
            drawNow(child_.window);
        }
    }
    void paint(HDC dc) {
        changed_.painted();
        RECT area;
        GetClientRect(child_.window, &area);
        HBRUSH brush = CreateSolidBrush(colourRef(colour_));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        if (child_.design->bevelOuter == vcl::BevelCut::Raised) {
            DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
        } else if (child_.design->bevelOuter == vcl::BevelCut::Lowered) {
            DrawEdge(dc, &area, BDR_SUNKENINNER, BF_RECT);
        }
    }

private:
    WindowedControl& child_;
    Changed changed_;
    TColor colour_;
};

class Win32Bevel final : public TBevel, public DrawnBevel {
public:
    Win32Bevel(FormSurface& form, const vcl::ComponentDesign& design)
        : form_(form), design_(design) {}
    void Repaint() override;
    void paint(HDC dc, const Scale& scale) const override {
        RECT area{scale(design_.left), scale(design_.top), scale(design_.left + design_.width),
                  scale(design_.top + design_.height)};
        bool lowered = design_.bevelStyle == vcl::BevelCut::Lowered;
        if (design_.shape == vcl::BevelShape::Frame) {
            DrawEdge(dc, &area, lowered ? EDGE_ETCHED : EDGE_BUMP, BF_RECT);
        } else {
            DrawEdge(dc, &area, lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
    }

private:
    FormSurface& form_;
    const vcl::ComponentDesign& design_;
};

class Win32RadioButton final : public TRadioButton {
public:
    explicit Win32RadioButton(WindowedControl& child) : child_(child) {}
    bool Checked() const override {
        return SendMessageW(child_.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void Repaint() override { repaintNow(child_.window); }

private:
    WindowedControl& child_;
};

class Win32Memo final : public TMemo, public SubclassedEdit {
public:
    Win32Memo(FormSurface& form, WindowedControl& child, WNDPROC procedure)
        : SubclassedEdit(child.window, procedure), form_(form), child_(child) {}

    void AppendLine(const std::string& line) override {
        HWND edit = child_.window;
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        auto length = static_cast<DWORD>(GetWindowTextLengthW(edit));
        // A caret at the end follows the new lines; anywhere else, caret and view stay.
        const bool follow = start == end && end == length;
        // The last line is empty exactly when the text is empty or ends with a line break.
        auto lastLine = SendMessageW(edit, EM_GETLINECOUNT, 0, 0) - 1;
        auto lastStart = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0);
        const bool breakAfter =
            SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) == 0;
        std::wstring text = breakAfter ? Wide(line) + L"\r\n" : L"\r\n" + Wide(line);
        const auto firstVisible = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
        const int left = scrolledAcross();
        // Appending moves the caret to the end and scrolls to it; put both back unseen.
        SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
        SendMessageW(edit, EM_SETSEL, length, static_cast<LPARAM>(length));
        // Without undo: Ctrl+Z must never take a captured line away.
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
        if (!follow) {
            SendMessageW(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
            auto nowFirst = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
            SendMessageW(edit, EM_LINESCROLL, 0, firstVisible - nowFirst);
        }
        scrollAcrossTo(left);
        SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(edit, nullptr, TRUE);
    }
    void Clear() override { SetWindowTextW(child_.window, L""); }
    void CondenseToFit(const std::vector<std::string>& lines) override {
        if (lines_.empty()) {
            // Again whenever the form lays its controls out anew, at another DPI.
            form_.afterLayout([this] { condense(); });
        }
        lines_.clear();
        for (const std::string& line : lines) {
            lines_.push_back(Wide(line));
        }
        condense();
    }
    void Repaint() override { repaintNow(child_.window); }

private:
    // The edit control can't draw a face condensed by any fraction: of the average character
    // widths that GDI condenses a face to, the widest at which the lines fit.
    void condense() {
        HWND edit = child_.window;
        const vcl::FontDesign& design = child_.design->font;
        HDC dc = GetDC(edit);
        auto widest = [this, dc](HFONT font) {
            HGDIOBJ was = SelectObject(dc, font);
            int width = 0;
            for (const std::wstring& line : lines_) {
                SIZE size{};
                GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
                width = std::max(width, static_cast<int>(size.cx));
            }
            SelectObject(dc, was);
            return width;
        };
        // The formatting rectangle, which the font's margins set.
        auto fits = [edit, &widest](HFONT font) {
            SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            RECT format{};
            SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
            return widest(font) <= format.right - format.left;
        };
        HFONT chosen = form_.font(design);
        if (!fits(chosen)) {
            HGDIOBJ was = SelectObject(dc, chosen);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, was);
            for (int width = metrics.tmAveCharWidth - 1; width >= 1; --width) {
                chosen = form_.font(design, width);
                if (fits(chosen)) {
                    break;
                }
            }
        }
        ReleaseDC(edit, dc);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    }

    // How far the view is scrolled to the right, in pixels: where the first character is drawn,
    // left of the formatting rectangle.
    int scrolledAcross() const {
        HWND edit = child_.window;
        if (GetWindowTextLengthW(edit) == 0) {
            return 0;
        }
        RECT format{};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        auto at = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
        return format.left - static_cast<short>(LOWORD(at));
    }

    // The edit control scrolls sideways in average character widths only: back to the start
    // exactly, then as near to the pixel as those steps allow.
    void scrollAcrossTo(int pixels) {
        HWND edit = child_.window;
        const int now = scrolledAcross();
        if (now == pixels) {
            return;
        }
        HDC dc = GetDC(edit);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(edit, dc);
        const int step = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
        SendMessageW(edit, EM_LINESCROLL, static_cast<WPARAM>(-(now / step + 1)), 0);
        SendMessageW(edit, EM_LINESCROLL, static_cast<WPARAM>((pixels + step / 2) / step), 0);
    }

    FormSurface& form_;
    WindowedControl& child_;
    std::vector<std::wstring> lines_;
};

class Win32Button final : public TButton {
public:
    explicit Win32Button(WindowedControl& child) : child_(child) {}
    void Repaint() override { repaintNow(child_.window); }

private:
    WindowedControl& child_;
};

class Win32Timer final : public TTimer {
public:
    Win32Timer(HWND form, UINT_PTR id, UINT interval) : form_(form), id_(id), interval_(interval) {}
    ~Win32Timer() override { SetEnabled(false); }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override {
        // Enabling a running timer does not restart its interval.
        if (enabled == enabled_) {
            return;
        }
        enabled_ = enabled;
        if (enabled) {
            SetTimer(form_, id_, interval_, nullptr);
        } else {
            KillTimer(form_, id_);
        }
    }

private:
    HWND form_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_ = false;
};

const wchar_t panelClass[] = L"HoronePanel";

LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* panel = reinterpret_cast<Win32Panel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (panel != nullptr) {
            panel->paint(dc);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (panel != nullptr) {
            panel->paint(reinterpret_cast<HDC>(wParam));
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        // The arrow keys move the pointer, not the focus.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// An edit box that finds nothing to undo still moves its caret to where it last undid, under
// Wine; with nothing to undo, the list ignores Ctrl+Z, as it has nothing to do.
LRESULT CALLBACK memoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr WPARAM ctrlZ = 0x1A;
    if (message == WM_CHAR && wParam == ctrlZ && SendMessageW(window, EM_CANUNDO, 0, 0) == 0) {
        return 0;
    }
    return SubclassedEdit::Of<Win32Memo>(window)->own(message, wParam, lParam);
}

bool Win32Edit::handle(UINT message, WPARAM wParam, LRESULT& result) {
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        changed_.painted();
    }
    if (!waiting_) {
        return false;
    }
    switch (message) {
    case WM_PAINT:
        if (paint()) {
            result = 0;
            return true;
        }
        give();
        return false;
    case WM_PRINTCLIENT:
        if (draw(reinterpret_cast<HDC>(wParam))) {
            result = 0;
            return true;
        }
        give();
        return false;
    // The frame, the background and the pointer passing over: none of them reads the text.
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        return false;
    default:
        give();
        return false;
    }
}

bool Win32Edit::paint() {
    PAINTSTRUCT painting;
    HDC dc = BeginPaint(child_.window, &painting);
    const bool drawn = draw(dc);
    EndPaint(child_.window, &painting);
    if (!drawn) {
        InvalidateRect(child_.window, nullptr, TRUE);
    }
    return drawn;
}

bool Win32Edit::draw(HDC dc) const {
    HWND edit = child_.window;
    if (IsWindowEnabled(edit) == FALSE) {
        return false;
    }
    // The colours the control asks its form for: a read-only edit as a static control does.
    const bool asStatic = (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0;
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(edit), asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    // Where the control puts its first character: the formatting rectangle's corner.
    RECT format{};
    own(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(own(WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, value_.c_str(), static_cast<int>(value_.size()), &size);
    // A value wider than its place would scroll.
    const bool fits = size.cx <= format.right - format.left;
    if (fits) {
        RECT client;
        GetClientRect(edit, &client);
        FillRect(dc, &client, brush);
        ExtTextOutW(dc, format.left, format.top, ETO_CLIPPED, &format, value_.c_str(),
                    static_cast<UINT>(value_.size()), nullptr);
    }
    SelectObject(dc, old);
    return fits;
}

LRESULT CALLBACK valueProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* edit = SubclassedEdit::Of<Win32Edit>(window);
    LRESULT result = 0;
    if (edit->handle(message, wParam, result)) {
        return result;
    }
    return edit->own(message, wParam, lParam);
}

Win32Label::Win32Label(FormSurface& form, WindowedControl& child,
                       const vcl::ComponentDesign& design)
    : form_(form), child_(child), caption_(design.text) {}

void Win32Label::SetCaption(const std::string& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    // The control keeps the text for those who read it; the form paints it once, at the next
    // paint or Repaint, where the static control's own WM_SETTEXT would paint it at once as well.
    DefWindowProcW(child_.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(caption_).c_str()));
    changed_.mark(child_.window, TRUE);
    measure();
    fit();
}

void Win32Label::Repaint() {
    if (!changed_) {
        return;
    }
    // Drawn at once by the form, as the static control asks it to at its paint; asked of the
    // form itself, since the static control's own paint under Wine looks for its theme's files
    // on disk at every call (a thousand failed opens a second over the gradient).
    HWND label = child_.window;
    HDC dc = GetDC(label);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(label));
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = label;
    item.hDC = dc;
    GetClientRect(label, &item.rcItem);
    SendMessageW(GetParent(label), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    ReleaseDC(label, dc);
    ValidateRect(label, nullptr);
}

void Win32Label::measure() {
    text_ = Wide(caption_);
    const std::vector<int> at = ends(text_);
    advances_.resize(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        advances_[i] = at[i] - (i == 0 ? 0 : at[i - 1]);
    }
}

std::vector<int> Win32Label::ends(const std::wstring& text) const {
    std::vector<int> result(text.size());
    if (text.empty()) {
        return result;
    }
    HDC dc = GetDC(child_.window);
    HGDIOBJ old = SelectObject(dc, form_.font(child_.design->font));
    SIZE size{};
    GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), 0, nullptr,
                          result.data(), &size);
    SelectObject(dc, old);
    ReleaseDC(child_.window, dc);
    return result;
}

int Win32Label::drawnWidth(int natural) const {
    return (natural * condensedTo_ + condensedFrom_ - 1) / condensedFrom_;
}

void Win32Label::condenseToFit() {
    condensedTo_ = condensedFrom_ = 1;
    const int width = form_.scale()(child_.design->width);
    const std::vector<int> designed = ends(Wide(child_.design->text));
    const int natural = designed.empty() ? 0 : designed.back();
    if (natural > width) {
        condensedTo_ = width;
        condensedFrom_ = natural;
    }
    // The font may have changed with the DPI.
    measure();
}

void Win32Label::fit() {
    if (!child_.design->autoSize) {
        return;
    }
    RECT area;
    GetClientRect(child_.window, &area);
    const int natural = std::accumulate(advances_.begin(), advances_.end(), 0);
    // Grown to the widest caption yet, never shrunk: the paint fills the rest with the form's
    // own background, as a narrower label shows it. A label resized at every tick makes Wine 10
    // send a pointer move from the last place that it saw over the program's own windows, and
    // for a tick GetCursorPos answers that place, not the pointer's.
    if (drawnWidth(natural) > area.right) {
        SetWindowPos(child_.window, nullptr, 0, 0, drawnWidth(natural), area.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Label::paint(HDC dc, const RECT& area) {
    changed_.painted();
    FillRect(dc, &area, form_.formBrush());
    // Each character where the face's own widths put it; condensed, the whole run is scaled
    // about the label's left edge, so the spaces between the characters stay even.
    HGDIOBJ old = SelectObject(dc, form_.font(child_.design->font));
    SetTextColor(dc, child_.text);
    SetBkMode(dc, TRANSPARENT);
    const bool condensed = condensedTo_ != condensedFrom_;
    const int mode = condensed ? SetGraphicsMode(dc, GM_ADVANCED) : GM_COMPATIBLE;
    const float scale = static_cast<float>(condensedTo_) / static_cast<float>(condensedFrom_);
    const XFORM transform{scale, 0, 0, 1, static_cast<float>(area.left) * (1 - scale), 0};
    if (condensed) {
        SetWorldTransform(dc, &transform);
    }
    RECT clip = area;
    DPtoLP(dc, reinterpret_cast<POINT*>(&clip), 2);
    ExtTextOutW(dc, area.left, area.top, ETO_CLIPPED, &clip, text_.c_str(),
                static_cast<UINT>(text_.size()), advances_.data());
    if (condensed) {
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
        SetGraphicsMode(dc, mode);
    }
    SelectObject(dc, old);
}

void Win32Bevel::Repaint() {
    const Scale& scale = form_.scale();
    RECT area{scale(design_.left), scale(design_.top), scale(design_.left + design_.width),
              scale(design_.top + design_.height)};
    InvalidateRect(form_.window(), &area, TRUE);
    UpdateWindow(form_.window());
}

} // namespace

namespace vcl::win32 {

void RegisterControlClasses(HINSTANCE instance, HCURSOR cursor) {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = panelProcedure;
    panel.hInstance = instance;
    panel.hCursor = cursor;
    panel.lpszClassName = panelClass;
    RegisterClassExW(&panel);
}

std::unique_ptr<TComponent> MakeComponent(FormSurface& form, const ComponentDesign& design,
                                          const Handlers& handlers) {
    const DWORD tabStop = design.tabStop ? WS_TABSTOP : 0;
    switch (design.kind) {
    case vcl::ComponentClass::Label: {
        WindowedControl& child = form.makeWindowed(design, L"STATIC", SS_OWNERDRAW, 0, design.text);
        auto label = std::make_unique<Win32Label>(form, child, design);
        form.addLabel(*label);
        return label;
    }
    case vcl::ComponentClass::Edit: {
        WindowedControl& child = form.makeWindowed(design, L"EDIT",
                                                   ES_LEFT | ES_AUTOHSCROLL | tabStop |
                                                       (design.readOnly ? ES_READONLY : 0),
                                                   WS_EX_CLIENTEDGE, design.text);
        return std::make_unique<Win32Edit>(child, valueProcedure);
    }
    case vcl::ComponentClass::Panel: {
        WindowedControl& child = form.makeWindowed(design, panelClass, tabStop, 0, "");
        auto panel = std::make_unique<Win32Panel>(child, design.color);
        SetWindowLongPtrW(child.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel.get()));
        return panel;
    }
    case vcl::ComponentClass::Bevel: {
        auto bevel = std::make_unique<Win32Bevel>(form, design);
        form.addBevel(*bevel);
        return bevel;
    }
    case vcl::ComponentClass::RadioButton: {
        WindowedControl& child =
            form.makeWindowed(design, L"BUTTON", BS_AUTORADIOBUTTON | tabStop, 0, design.text);
        SendMessageW(child.window, BM_SETCHECK, design.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        return std::make_unique<Win32RadioButton>(child);
    }
    case vcl::ComponentClass::Memo: {
        DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | tabStop |
                      (design.wordWrap ? 0 : ES_AUTOHSCROLL) |
                      (vcl::HasVerticalScrollBar(design.scrollBars) ? WS_VSCROLL : 0) |
                      (vcl::HasHorizontalScrollBar(design.scrollBars) ? WS_HSCROLL : 0) |
                      (design.readOnly ? ES_READONLY : 0);
        WindowedControl& child = form.makeWindowed(design, L"EDIT", style, WS_EX_CLIENTEDGE, "");
        // No limit of the program's own on the list's length.
        SendMessageW(child.window, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(child.window, vcl::WithCrLf(Wide(design.text)).c_str());
        return std::make_unique<Win32Memo>(form, child, memoProcedure);
    }
    case vcl::ComponentClass::Button: {
        WindowedControl& child =
            form.makeWindowed(design, L"BUTTON", BS_PUSHBUTTON | tabStop, 0, design.text);
        if (auto onClick = handlers.Bound(design.onClick)) {
            form.onClick(child.window, std::move(onClick));
        }
        return std::make_unique<Win32Button>(child);
    }
    case vcl::ComponentClass::Timer: {
        UINT_PTR id = form.timerFor(design.name, handlers.Bound(design.onTimer));
        auto timer =
            std::make_unique<Win32Timer>(form.window(), id, static_cast<UINT>(design.interval));
        timer->SetEnabled(design.enabled);
        return timer;
    }
    }
    return nullptr;
}

} // namespace vcl::win32
