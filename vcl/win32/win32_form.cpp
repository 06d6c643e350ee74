// SPDX-License-Identifier: MIT
// Win32 backend of the controls and the form window: TLabel on STATIC drawn over the form's
// colour, TEdit on EDIT, TPanel on a window class of its own, TBevel drawn on the form,
// TRadioButton on BS_AUTORADIOBUTTON buttons in one group, TMemo on a multi-line EDIT, TButton
// on a push button, TTimer on SetTimer. Places, sizes and fonts follow the monitor's DPI.
#include "vcl/forms.h"
#include "wide.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using vcl::Narrow;
using vcl::Wide;

// A TColor and a COLORREF share their layout; system colours resolve first.
COLORREF colourRef(TColor colour) {
    return static_cast<COLORREF>(ResolveColor(colour));
}

void repaintNow(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// Definition pixels to device pixels at the window's DPI.
struct Scale {
    int dpi = 96;
    int pixelsPerInch = 96;
    int operator()(int value) const { return MulDiv(value, dpi, pixelsPerInch); }
};

class Win32Form;

// What every windowed control keeps: its window and what it was made from.
struct WindowedControl {
    HWND window = nullptr;
    const vcl::ComponentDesign* design = nullptr;
    // Colours for WM_CTLCOLOR*: its own background (or none: the form's), its text.
    bool paintsOwnBackground = false;
    COLORREF background = 0;
    COLORREF text = 0;
};

// Drawn by the form (owner-drawn), so that a caption can be condensed.
class Win32Label final : public TLabel {
public:
    Win32Label(Win32Form& form, WindowedControl& child, const vcl::ComponentDesign& design);
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;
    void Repaint() override { repaintNow(child_.window); }
    // The places were made for faces that the stand-ins are wider than. A caption that its
    // stand-in makes wider than its place is drawn condensed just enough to fit; the captions
    // set later keep that condensing.
    void condenseToFit();
    // Fits the width to the caption, as an auto-sized label does.
    void fit();
    void paint(HDC dc, const RECT& area) const;

private:
    // Where each character of the text ends, from its start, in the face's own widths.
    std::vector<int> ends(const std::wstring& text) const;
    // The text's width in pixels as it is drawn.
    int drawnWidth(const std::wstring& text) const;

    Win32Form& form_;
    WindowedControl& child_;
    std::string caption_;
    // The caption is drawn at condensedTo / condensedFrom of its width.
    int condensedTo_ = 1;
    int condensedFrom_ = 1;
};

class Win32Edit final : public TEdit {
public:
    explicit Win32Edit(WindowedControl& child) : child_(child) {}
    std::string Text() const override { return Narrow(vcl::WindowText(child_.window)); }
    void SetText(const std::string& text) override {
        std::wstring value = Wide(text);
        // The edit would drop its selection on every WM_SETTEXT, even of the same text.
        if (value != vcl::WindowText(child_.window)) {
            SetWindowTextW(child_.window, value.c_str());
        }
    }
    void Repaint() override { repaintNow(child_.window); }

private:
    WindowedControl& child_;
};

class Win32Panel final : public TPanel {
public:
    Win32Panel(WindowedControl& child, TColor colour) : child_(child), colour_(colour) {}
    TColor Color() const override { return colour_; }
    void SetColor(TColor color) override { colour_ = color; }
    void Repaint() override { repaintNow(child_.window); }
    void paint(HDC dc) const {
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
    TColor colour_;
};

class Win32Bevel final : public TBevel {
public:
    Win32Bevel(Win32Form& form, const vcl::ComponentDesign& design)
        : form_(form), design_(design) {}
    void Repaint() override;
    void paint(HDC dc, const Scale& scale) const {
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
    Win32Form& form_;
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

class Win32Memo final : public TMemo {
public:
    explicit Win32Memo(WindowedControl& child) : child_(child) {}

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
    void Repaint() override { repaintNow(child_.window); }

private:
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

    WindowedControl& child_;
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
// Each control's window carries its name from the definition, as Qt's objectName does.
const wchar_t nameProperty[] = L"HoroneName";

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

// The edit box's own procedure, which the list's calls on.
WNDPROC editProcedure = nullptr;

// An edit box that finds nothing to undo still moves its caret to where it last undid, under
// Wine; with nothing to undo, the list ignores Ctrl+Z, as it has nothing to do.
LRESULT CALLBACK memoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr WPARAM ctrlZ = 0x1A;
    if (message == WM_CHAR && wParam == ctrlZ && SendMessageW(window, EM_CANUNDO, 0, 0) == 0) {
        return 0;
    }
    return CallWindowProcW(editProcedure, window, message, wParam, lParam);
}

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class Win32Form final : public vcl::FormPeer {
public:
    Win32Form(const vcl::FormDesign& design, const vcl::Handlers& handlers)
        : design_(design), instance_(GetModuleHandleW(nullptr)) {
        registerClasses();
        scale_.pixelsPerInch = design_.pixelsPerInch;
        scale_.dpi = static_cast<int>(GetDpiForSystem());
        formBrush_ = CreateSolidBrush(colourRef(design_.color));

        DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
        if (design_.systemMenu) {
            style |= WS_SYSMENU;
        }
        if (design_.minimizeButton) {
            style |= WS_MINIMIZEBOX;
        }
        if (!design_.fixedSingleBorder) {
            style |= WS_THICKFRAME | (design_.maximizeButton ? WS_MAXIMIZEBOX : 0);
        }
        DWORD exStyle = WS_EX_CONTROLPARENT | (design_.stayOnTop ? WS_EX_TOPMOST : 0);
        window_ = CreateWindowExW(exStyle, formClass_.c_str(), Wide(design_.caption).c_str(), style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr,
                                  instance_, this);
        scale_.dpi = static_cast<int>(GetDpiForWindow(window_));
        makeIcon();

        UINT_PTR timerId = 1;
        for (const vcl::ComponentDesign& component : design_.components) {
            add(component, handlers, timerId);
        }
        arrange();
    }

    ~Win32Form() override {
        // The components first, so that their timers stop while the window lives.
        ForgetComponents();
        for (WindowedControl* child : ordered_) {
            RemovePropW(child->window, nameProperty);
        }
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
        for (auto& font : fonts_) {
            DeleteObject(font.second);
        }
        for (auto& brush : brushes_) {
            DeleteObject(brush.second);
        }
        DeleteObject(formBrush_);
        if (icon_ != nullptr) {
            DestroyIcon(icon_);
        }
    }

    void Show() override {
        if (design_.desktopCenter) {
            RECT frame;
            GetWindowRect(window_, &frame);
            int width = frame.right - frame.left;
            int height = frame.bottom - frame.top;
            int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
            int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
            int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
            int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
            SetWindowPos(window_, nullptr, left + (desktopWidth - width) / 2,
                         top + (desktopHeight - height) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
        if (first_ != nullptr) {
            SetFocus(first_);
        }
    }

    HWND window() const { return window_; }
    const Scale& scale() const { return scale_; }
    HBRUSH formBrush() const { return formBrush_; }

    // The form's message handling; false to leave a message to DefWindowProc.
    bool handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN: {
            auto found = children_.find(reinterpret_cast<HWND>(lParam));
            if (found == children_.end()) {
                return false;
            }
            const WindowedControl& child = *found->second;
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, child.text);
            if (child.paintsOwnBackground) {
                SetBkColor(dc, child.background);
                result = reinterpret_cast<LRESULT>(brush(child.background));
            } else {
                // Drawn over the form's colour.
                SetBkMode(dc, TRANSPARENT);
                result = reinterpret_cast<LRESULT>(formBrush_);
            }
            return true;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            auto found = labelOf_.find(item->hwndItem);
            if (found == labelOf_.end()) {
                return false;
            }
            found->second->paint(item->hDC, item->rcItem);
            result = TRUE;
            return true;
        }
        case WM_ERASEBKGND: {
            RECT area;
            GetClientRect(window_, &area);
            FillRect(reinterpret_cast<HDC>(wParam), &area, formBrush_);
            result = 1;
            return true;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window_, &paint);
            paintBevels(dc);
            EndPaint(window_, &paint);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            if ((lParam & PRF_ERASEBKGND) != 0) {
                SendMessageW(window_, WM_ERASEBKGND, wParam, 0);
            }
            paintBevels(dc);
            result = 0;
            return true;
        }
        case WM_COMMAND: {
            auto found = clicks_.find(reinterpret_cast<HWND>(lParam));
            if (HIWORD(wParam) == BN_CLICKED && found != clicks_.end()) {
                found->second();
                result = 0;
                return true;
            }
            return false;
        }
        case WM_TIMER: {
            auto found = ticks_.find(wParam);
            if (found != ticks_.end()) {
                found->second();
                result = 0;
                return true;
            }
            return false;
        }
        case WM_ACTIVATE:
            // Like a dialog, the window gives the focus back to where it was.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focused = GetFocus();
                if (focused != nullptr && IsChild(window_, focused)) {
                    lastFocus_ = focused;
                }
            } else if (lastFocus_ != nullptr) {
                SetFocus(lastFocus_);
                result = 0;
                return true;
            }
            return false;
        case WM_DPICHANGED: {
            scale_.dpi = HIWORD(wParam);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            layout();
            result = 0;
            return true;
        }
        case WM_CLOSE:
            DestroyWindow(window_);
            result = 0;
            return true;
        case WM_DESTROY:
            window_ = nullptr;
            PostQuitMessage(0);
            result = 0;
            return true;
        default:
            return false;
        }
    }

    HFONT font(const vcl::FontDesign& font) {
        auto key = std::make_tuple(font.name, font.height, font.charset, font.bold, font.italic,
                                   font.underline, font.strikeOut, scale_.dpi);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) {
            return found->second;
        }
        HFONT handle = CreateFontW(
            scale_(font.height), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
            font.underline, font.strikeOut, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Wide(font.name).c_str());
        fonts_.emplace(key, handle);
        return handle;
    }

private:
    // Bevels are drawn on the form, beneath its controls.
    void paintBevels(HDC dc) const {
        for (const Win32Bevel* bevel : bevels_) {
            bevel->paint(dc, scale_);
        }
    }

    void registerClasses() {
        formClass_ = Wide(design_.className);
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = formProcedure;
        form.hInstance = instance_;
        form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        form.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
        form.lpszClassName = formClass_.c_str();
        RegisterClassExW(&form);
        WNDCLASSEXW panel{};
        panel.cbSize = sizeof panel;
        panel.lpfnWndProc = panelProcedure;
        panel.hInstance = instance_;
        panel.hCursor = form.hCursor;
        panel.lpszClassName = panelClass;
        RegisterClassExW(&panel);
    }

    // The definition's icon, at the sizes Windows asks for.
    void makeIcon() {
        const vcl::IconImage& image = design_.icon;
        if (image.pixels.empty()) {
            return;
        }
        BITMAPV5HEADER header{};
        header.bV5Size = sizeof header;
        header.bV5Width = image.width;
        header.bV5Height = -image.height;
        header.bV5Planes = 1;
        header.bV5BitCount = 32;
        header.bV5Compression = BI_BITFIELDS;
        header.bV5RedMask = 0x00FF0000;
        header.bV5GreenMask = 0x0000FF00;
        header.bV5BlueMask = 0x000000FF;
        header.bV5AlphaMask = 0xFF000000;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        std::copy(image.pixels.begin(), image.pixels.end(), static_cast<std::uint32_t*>(bits));
        HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, colour};
        icon_ = CreateIconIndirect(&info);
        DeleteObject(colour);
        DeleteObject(mask);
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    }

    HBRUSH brush(COLORREF colour) {
        auto found = brushes_.find(colour);
        if (found != brushes_.end()) {
            return found->second;
        }
        HBRUSH handle = CreateSolidBrush(colour);
        brushes_.emplace(colour, handle);
        return handle;
    }

    WindowedControl& makeWindowed(const vcl::ComponentDesign& design, const wchar_t* windowClass,
                                  DWORD style, DWORD exStyle, const std::string& text) {
        auto child = std::make_unique<WindowedControl>();
        child->design = &design;
        child->window = CreateWindowExW(exStyle, windowClass, Wide(text).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                        window_, nullptr, instance_, nullptr);
        SetPropW(child->window, nameProperty,
                 const_cast<std::string*>(&design.name)); // read back as const only
        child->text = colourRef(design.font.color);
        child->paintsOwnBackground = design.paintsOwnBackground;
        child->background = colourRef(design.color);
        WindowedControl& result = *child;
        children_.emplace(result.window, std::move(child));
        ordered_.push_back(&result);
        return result;
    }

    // design is one of design_'s own components, which outlive the control.
    void add(const vcl::ComponentDesign& design, const vcl::Handlers& handlers, UINT_PTR& timerId) {
        std::unique_ptr<TComponent> component;
        const DWORD tabStop = design.tabStop ? WS_TABSTOP : 0;
        switch (design.kind) {
        case vcl::ComponentClass::Label: {
            WindowedControl& child = makeWindowed(design, L"STATIC", SS_OWNERDRAW, 0, design.text);
            auto label = std::make_unique<Win32Label>(*this, child, design);
            labels_.push_back(label.get());
            labelOf_.emplace(child.window, label.get());
            component = std::move(label);
            break;
        }
        case vcl::ComponentClass::Edit: {
            WindowedControl& child = makeWindowed(design, L"EDIT",
                                                  ES_LEFT | ES_AUTOHSCROLL | tabStop |
                                                      (design.readOnly ? ES_READONLY : 0),
                                                  WS_EX_CLIENTEDGE, design.text);
            component = std::make_unique<Win32Edit>(child);
            break;
        }
        case vcl::ComponentClass::Panel: {
            WindowedControl& child = makeWindowed(design, panelClass, tabStop, 0, "");
            auto panel = std::make_unique<Win32Panel>(child, design.color);
            SetWindowLongPtrW(child.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel.get()));
            component = std::move(panel);
            break;
        }
        case vcl::ComponentClass::Bevel: {
            auto bevel = std::make_unique<Win32Bevel>(*this, design);
            bevels_.push_back(bevel.get());
            component = std::move(bevel);
            break;
        }
        case vcl::ComponentClass::RadioButton: {
            WindowedControl& child =
                makeWindowed(design, L"BUTTON", BS_AUTORADIOBUTTON | tabStop, 0, design.text);
            SendMessageW(child.window, BM_SETCHECK, design.checked ? BST_CHECKED : BST_UNCHECKED,
                         0);
            component = std::make_unique<Win32RadioButton>(child);
            break;
        }
        case vcl::ComponentClass::Memo: {
            DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | tabStop |
                          (design.wordWrap ? 0 : ES_AUTOHSCROLL) |
                          (vcl::HasVerticalScrollBar(design.scrollBars) ? WS_VSCROLL : 0) |
                          (vcl::HasHorizontalScrollBar(design.scrollBars) ? WS_HSCROLL : 0) |
                          (design.readOnly ? ES_READONLY : 0);
            WindowedControl& child = makeWindowed(design, L"EDIT", style, WS_EX_CLIENTEDGE, "");
            // No limit of the program's own on the list's length.
            SendMessageW(child.window, EM_SETLIMITTEXT, 0, 0);
            editProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                child.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(memoProcedure)));
            SetWindowTextW(child.window, vcl::WithCrLf(Wide(design.text)).c_str());
            component = std::make_unique<Win32Memo>(child);
            break;
        }
        case vcl::ComponentClass::Button: {
            WindowedControl& child =
                makeWindowed(design, L"BUTTON", BS_PUSHBUTTON | tabStop, 0, design.text);
            if (auto onClick = handlers.Bound(design.onClick)) {
                clicks_.emplace(child.window, std::move(onClick));
            }
            component = std::make_unique<Win32Button>(child);
            break;
        }
        case vcl::ComponentClass::Timer: {
            UINT_PTR id = timerId++;
            if (auto onTimer = handlers.Bound(design.onTimer)) {
                ticks_.emplace(id, std::move(onTimer));
            }
            auto timer =
                std::make_unique<Win32Timer>(window_, id, static_cast<UINT>(design.interval));
            timer->SetEnabled(design.enabled);
            component = std::move(timer);
            break;
        }
        }
        Keep(design.name, std::move(component));
    }

    // Tab order is the windows' stacking order, lowest TabOrder on top; labels lie below all.
    void arrange() {
        std::map<const vcl::ComponentDesign*, WindowedControl*> windowedOf;
        for (WindowedControl* child : ordered_) {
            windowedOf.emplace(child->design, child);
        }
        HWND after = HWND_TOP;
        for (const vcl::ComponentDesign* design : vcl::WindowedInTabOrder(design_)) {
            const WindowedControl* child = windowedOf.at(design);
            SetWindowPos(child->window, after, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = child->window;
            if (first_ == nullptr && design->tabStop) {
                first_ = child->window;
            }
        }
        for (const WindowedControl* child : ordered_) {
            if (child->design->kind == vcl::ComponentClass::Label) {
                SetWindowPos(child->window, HWND_BOTTOM, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
        }
        layout();
    }

public:
    // Places, sizes and fonts at the current DPI.
    void layout() {
        RECT frame{0, 0, scale_(design_.clientWidth), scale_(design_.clientHeight)};
        AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)),
                                 FALSE, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)),
                                 static_cast<UINT>(scale_.dpi));
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (WindowedControl* child : ordered_) {
            const vcl::ComponentDesign& design = *child->design;
            SendMessageW(child->window, WM_SETFONT, reinterpret_cast<WPARAM>(font(design.font)),
                         FALSE);
            SetWindowPos(child->window, nullptr, scale_(design.left), scale_(design.top),
                         scale_(design.width), scale_(design.height),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        for (Win32Label* label : labels_) {
            label->condenseToFit();
            label->fit();
        }
        InvalidateRect(window_, nullptr, TRUE);
    }

private:
    // A copy: the controls lay themselves out from it again when the DPI changes.
    const vcl::FormDesign design_;
    HINSTANCE instance_;
    std::wstring formClass_;
    Scale scale_;
    HWND window_ = nullptr;
    HWND first_ = nullptr;
    HWND lastFocus_ = nullptr;
    HBRUSH formBrush_ = nullptr;
    HICON icon_ = nullptr;
    std::map<HWND, std::unique_ptr<WindowedControl>> children_;
    std::vector<WindowedControl*> ordered_;
    std::vector<Win32Label*> labels_;
    std::map<HWND, Win32Label*> labelOf_;
    std::vector<const Win32Bevel*> bevels_;
    std::map<HWND, std::function<void()>> clicks_;
    std::map<UINT_PTR, std::function<void()>> ticks_;
    std::map<std::tuple<std::string, int, int, bool, bool, bool, bool, int>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (form != nullptr && form->window() == window &&
        form->handle(message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

Win32Label::Win32Label(Win32Form& form, WindowedControl& child, const vcl::ComponentDesign& design)
    : form_(form), child_(child), caption_(design.text) {}

void Win32Label::SetCaption(const std::string& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    SetWindowTextW(child_.window, Wide(caption_).c_str());
    fit();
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

int Win32Label::drawnWidth(const std::wstring& text) const {
    const std::vector<int> at = ends(text);
    const int natural = at.empty() ? 0 : at.back();
    return (natural * condensedTo_ + condensedFrom_ - 1) / condensedFrom_;
}

void Win32Label::condenseToFit() {
    condensedTo_ = condensedFrom_ = 1;
    const int width = form_.scale()(child_.design->width);
    const int natural = drawnWidth(Wide(child_.design->text));
    if (natural > width) {
        condensedTo_ = width;
        condensedFrom_ = natural;
    }
}

void Win32Label::fit() {
    if (!child_.design->autoSize) {
        return;
    }
    RECT area;
    GetClientRect(child_.window, &area);
    SetWindowPos(child_.window, nullptr, 0, 0, drawnWidth(Wide(caption_)), area.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Label::paint(HDC dc, const RECT& area) const {
    FillRect(dc, &area, form_.formBrush());
    const std::wstring text = Wide(caption_);
    // Each character where the face's own widths put it; condensed, the whole run is scaled
    // about the label's left edge, so the spaces between the characters stay even.
    const std::vector<int> at = ends(text);
    std::vector<int> advances(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        advances[i] = at[i] - (i == 0 ? 0 : at[i - 1]);
    }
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
    ExtTextOutW(dc, area.left, area.top, ETO_CLIPPED, &clip, text.c_str(),
                static_cast<UINT>(text.size()), advances.data());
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

namespace vcl {

std::unique_ptr<vcl::FormPeer> CreateFormPeer(const FormDesign& design, const Handlers& handlers) {
    return std::make_unique<Win32Form>(design, handlers);
}

} // namespace vcl
