// SPDX-License-Identifier: MIT
// The Win32 backend's form: the window with its settings and message handling, the labels and
// bevels it draws, places, sizes and fonts that follow the monitor's DPI, brushes, the icon and
// tab order.
// The program's headers before windows.h, whose macros would clash with their names.
#include "win32_private.h"

#include "wide.h"
#include "win32_keys.h"
#include "win32_names.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace vcl::win32;
using vcl::Wide;

// Declared ahead of the class because registerClasses() stores its address in the window class,
// while its body calls handle() and so needs Win32Form complete.
LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class Win32Form final : public vcl::FormPeer, public FormSurface {
public:
    // The order matters: the classes are registered before a window uses them, the window exists
    // before the icon and the child windows, and arrange() comes last because it needs each
    // control's window.
    Win32Form(const vcl::FormDesign& design, const vcl::Handlers& handlers)
        : design_(design), instance_(GetModuleHandleW(nullptr)) {
        registerClasses();
        scale_.pixelsPerInch = design_.pixelsPerInch;
        // The system's DPI serves only until there is a window to ask; the window may open on a
        // monitor with another DPI, so it is read again after creation.
        scale_.dpi = static_cast<int>(GetDpiForSystem());
        formBrush_ = CreateSolidBrush(colourRef(design_.color));

        // Without WS_VISIBLE the window stays hidden until Show(). WS_CLIPCHILDREN keeps the
        // form's own erasing and bevels from painting over the child windows.
        DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
        if (design_.systemMenu) {
            style |= WS_SYSMENU;
        }
        if (design_.minimizeButton) {
            style |= WS_MINIMIZEBOX;
        }
        // A maximize box comes only with a sizable border: a fixed single border leaves it out
        // even when maximizeButton is set.
        if (!design_.fixedSingleBorder) {
            style |= WS_THICKFRAME | (design_.maximizeButton ? WS_MAXIMIZEBOX : 0);
        }
        DWORD exStyle = WS_EX_CONTROLPARENT | (design_.stayOnTop ? WS_EX_TOPMOST : 0);
        // The 100 by 100 size is provisional, since layout() sets the real one. Passing this as
        // the last argument lets formProcedure tie the window to the form at WM_NCCREATE.
        window_ = CreateWindowExW(exStyle, formClass_.c_str(), Wide(design_.caption).c_str(), style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr,
                                  instance_, this);
        scale_.dpi = static_cast<int>(GetDpiForWindow(window_));
        makeIcon();

        for (const vcl::ComponentDesign& component : design_.components) {
            // component is one of design_'s own, which outlive the control.
            Keep(component.name, MakeComponent(*this, component, handlers));
        }
        arrange();
    }

    ~Win32Form() override {
        // The components first, so that their timers stop while the window lives.
        ForgetComponents();
        // The property holds the address of a name inside design_, so it is taken off before that
        // storage goes.
        for (WindowedControl* child : ordered_) {
            RemovePropW(child->window, ControlNameProperty);
        }
        for (const std::wstring& name : timerNames_) {
            RemovePropW(window_, name.c_str());
        }
        if (window_ != nullptr) {
            // With the pointer cleared, the WM_DESTROY that follows goes to DefWindowProcW.
            // Destroying the form object thus posts no quit message, unlike the user closing the
            // window.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
        // Fonts and brushes go after the window, because the controls hold the fonts they got by
        // WM_SETFONT until they are destroyed.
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
            // The virtual screen spans all monitors, and its origin is negative when one lies left
            // of or above the primary. With left -1920, a desktop 3840 wide and a window 400 wide,
            // the window goes to -1920 + 1720 = -200.
            int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
            int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
            int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
            int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
            SetWindowPos(window_, nullptr, left + (desktopWidth - width) / 2,
                         top + (desktopHeight - height) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            // Where the definition puts the window's frame.
            SetWindowPos(window_, nullptr, design_.left, design_.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowWindow(window_, SW_SHOWNORMAL);
        // Paints now rather than when the message loop next finds the queue empty.
        UpdateWindow(window_);
        if (first_ != nullptr) {
            SetFocus(first_);
        }
    }

    HWND window() const override { return window_; }
    const Scale& scale() const override { return scale_; }
    HBRUSH formBrush() const override { return formBrush_; }

    // The form's message handling; false to leave a message to DefWindowProc.
    bool handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN: {
            // lParam is the child's window. One that makeWindowed() did not make is left to
            // Windows' default colours.
            auto found = children_.find(reinterpret_cast<HWND>(lParam));
            if (found == children_.end()) {
                return false;
            }
            const WindowedControl& child = *found->second;
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, child.text);
            if (child.paintsOwnBackground) {
                SetBkColor(dc, child.background);
                // Windows does not free the brush returned here, so it comes from the form's cache
                // and not from a new CreateSolidBrush for each message.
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
        // The window class has no background brush, so the form fills its client area here; the
        // result 1 tells Windows that the erasing is done.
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
            // A caller that draws the form into its own DC may ask for the background too; sending
            // WM_ERASEBKGND with that DC reuses the fill above, before the bevels go on top.
            if ((lParam & PRF_ERASEBKGND) != 0) {
                SendMessageW(window_, WM_ERASEBKGND, wParam, 0);
            }
            paintBevels(dc);
            result = 0;
            return true;
        }
        case WM_COMMAND: {
            auto found = clicks_.find(reinterpret_cast<HWND>(lParam));
            // Other notifications, and commands from windows without a click handler, go on to
            // DefWindowProcW.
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
            // A window that is not active sees no releases, so its keys read up; one that becomes
            // active starts from the keys held then, as the user clicked it or switched to it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                screen::NoteWindowDeactivated();
            } else {
                screen::NoteWindowActivated(vcl::win32::HeldKeys());
            }
            // Like a dialog, the window gives the focus back to where it was.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focused = GetFocus();
                // Only a child's focus is remembered; if the form itself has it, the earlier child
                // stays the one to return to.
                if (focused != nullptr && IsChild(window_, focused)) {
                    lastFocus_ = focused;
                }
            } else if (lastFocus_ != nullptr) {
                // Returning true keeps the message from DefWindowProcW, which would put the focus
                // on the form itself. Before any focus has been remembered, that default does run.
                SetFocus(lastFocus_);
                result = 0;
                return true;
            }
            return false;
        case WM_DPICHANGED: {
            // The new DPI must be in place before layout(), which scales by it and looks up fonts
            // with it.
            scale_.dpi = HIWORD(wParam);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            // The suggested position is what lasts: layout() keeps it but sets the size again from
            // the definition's client area.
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
            // A null window_ tells the destructor that there is nothing left to destroy, and makes
            // formProcedure pass the window's remaining messages to DefWindowProcW.
            window_ = nullptr;
            PostQuitMessage(0);
            result = 0;
            return true;
        default:
            return false;
        }
    }

    // Returns a cached font, which the form owns and callers must not delete. The key holds the
    // unscaled height and the DPI, so a DPI change makes new fonts while the old ones stay until
    // the destructor. A height of -12 defined at 96 pixels per inch becomes -18 at 144 DPI.
    // averageWidth is passed on unscaled, so it must be in device pixels already; 0 lets Windows
    // choose the width.
    HFONT font(const vcl::FontDesign& font, int averageWidth = 0) override {
        auto key = std::make_tuple(font.name, font.height, font.charset, font.bold, font.italic,
                                   font.underline, font.strikeOut, scale_.dpi, averageWidth);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) {
            return found->second;
        }
        HFONT handle = CreateFontW(
            scale_(font.height), averageWidth, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
            font.underline, font.strikeOut, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Wide(font.name).c_str());
        fonts_.emplace(key, handle);
        return handle;
    }

private:
    // Bevels are drawn on the form, beneath its controls.
    void paintBevels(HDC dc) const {
        for (const DrawnBevel* bevel : bevels_) {
            bevel->paint(dc, scale_);
        }
    }

    void registerClasses() {
        // Kept in a member because the constructor needs the same name again to create the window.
        formClass_ = Wide(design_.className);
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = formProcedure;
        form.hInstance = instance_;
        form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        form.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
        form.lpszClassName = formClass_.c_str();
        RegisterClassExW(&form);
        RegisterControlClasses(instance_, form.hCursor);
    }

    // The definition's icon, at the sizes Windows asks for.
    void makeIcon() {
        const vcl::IconImage& image = design_.icon;
        // Without pixels the window keeps the icon of its class.
        if (image.pixels.empty()) {
            return;
        }
        BITMAPV5HEADER header{};
        header.bV5Size = sizeof header;
        header.bV5Width = image.width;
        // A negative height makes the bitmap top-down, so the rows are copied in the order they
        // are stored, first row on top.
        header.bV5Height = -image.height;
        header.bV5Planes = 1;
        header.bV5BitCount = 32;
        header.bV5Compression = BI_BITFIELDS;
        // The masks read each 32-bit pixel as alpha, red, green, blue from the highest byte down:
        // 0xFF0000FF is opaque blue.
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
        // CreateIconIndirect copies both bitmaps, so these can go at once; the icon itself must
        // last as long as the window shows it.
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

    // Creates the child with no size or place, which layout() gives it later. The record sits
    // behind a unique_ptr, so the returned reference and the pointer in ordered_ stay valid as
    // children_ grows. design must be one of design_'s own components, as its address is kept and
    // arrange() looks it up.
    WindowedControl& makeWindowed(const vcl::ComponentDesign& design, const wchar_t* windowClass,
                                  DWORD style, DWORD exStyle, const std::string& text) override {
        auto child = std::make_unique<WindowedControl>();
        child->design = &design;
        child->window = CreateWindowExW(exStyle, windowClass, Wide(text).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                        window_, nullptr, instance_, nullptr);
        SetPropW(child->window, ControlNameProperty,
                 const_cast<std::string*>(&design.name)); // read back as const only
        child->text = colourRef(design.font.color);
        child->paintsOwnBackground = design.paintsOwnBackground;
        child->background = colourRef(design.color);
        WindowedControl& result = *child;
        children_.emplace(result.window, std::move(child));
        ordered_.push_back(&result);
        return result;
    }

    void addLabel(DrawnLabel& label) override {
        // Its caption's condensing and size follow the fonts of each layout.
        afterLayout([&label] {
            label.condenseToFit();
            label.fit();
        });
        labelOf_.emplace(label.window(), &label);
    }
    void addBevel(const DrawnBevel& bevel) override { bevels_.push_back(&bevel); }
    void afterLayout(std::function<void()> fit) override { fits_.push_back(std::move(fit)); }
    void onClick(HWND button, std::function<void()> onClick) override {
        clicks_.emplace(button, std::move(onClick));
    }
    UINT_PTR timerFor(const std::string& name, std::function<void()> onTimer) override {
        const UINT_PTR id = nextTimer_++;
        timerNames_.push_back(Wide(name));
        SetPropW(window_, timerNames_.back().c_str(), reinterpret_cast<HANDLE>(id));
        if (onTimer) {
            ticks_.emplace(id, std::move(onTimer));
        }
        return id;
    }

    // Tab order is the windows' stacking order, lowest TabOrder on top; labels lie below all.
    void arrange() {
        // Matches by address, which works because the records and WindowedInTabOrder() both refer
        // to components of design_. A listed component without a window would make at() throw.
        std::map<const vcl::ComponentDesign*, WindowedControl*> windowedOf;
        for (WindowedControl* child : ordered_) {
            windowedOf.emplace(child->design, child);
        }
        HWND after = HWND_TOP;
        for (const vcl::ComponentDesign* design : vcl::WindowedInTabOrder(design_)) {
            const WindowedControl* child = windowedOf.at(design);
            // Each window goes directly below the one before: with A, B and C in tab order, A goes
            // on top, B under A and C under B.
            SetWindowPos(child->window, after, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = child->window;
            // The first tab stop in this order gets the focus in Show().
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
        // A client width of 400 defined at 96 pixels per inch becomes 600 at 144 DPI. The adjusted
        // rectangle grows outwards, so its left and top turn negative and the window's size is the
        // difference of its edges.
        RECT frame{0, 0, scale_(design_.clientWidth), scale_(design_.clientHeight)};
        AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)),
                                 FALSE, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)),
                                 static_cast<UINT>(scale_.dpi));
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (WindowedControl* child : ordered_) {
            const vcl::ComponentDesign& design = *child->design;
            // FALSE asks for no redraw yet, since the whole form is invalidated at the end.
            SendMessageW(child->window, WM_SETFONT, reinterpret_cast<WPARAM>(font(design.font)),
                         FALSE);
            SetWindowPos(child->window, nullptr, scale_(design.left), scale_(design.top),
                         scale_(design.width), scale_(design.height),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Runs after the loop, so each callback finds all controls placed and their fonts set.
        for (const std::function<void()>& fit : fits_) {
            fit();
        }
        InvalidateRect(window_, nullptr, TRUE);
    }

private:
    // A copy: the controls lay themselves out from it again when the DPI changes.
    const vcl::FormDesign design_;
    HINSTANCE instance_;
    std::wstring formClass_;
    Scale scale_;
    // Null until CreateWindowExW returns and again after WM_DESTROY.
    HWND window_ = nullptr;
    HWND first_ = nullptr;
    HWND lastFocus_ = nullptr;
    HBRUSH formBrush_ = nullptr;
    HICON icon_ = nullptr;
    std::map<HWND, std::unique_ptr<WindowedControl>> children_;
    // The same records in the order they were made, whereas children_ is sorted by window handle.
    std::vector<WindowedControl*> ordered_;
    std::map<HWND, DrawnLabel*> labelOf_;
    std::vector<const DrawnBevel*> bevels_;
    std::vector<std::function<void()>> fits_;
    std::map<HWND, std::function<void()>> clicks_;
    std::map<UINT_PTR, std::function<void()>> ticks_;
    // Starts at 1 because a window property of 0 would read as missing.
    UINT_PTR nextTimer_ = 1;
    std::vector<std::wstring> timerNames_;
    // The tuple's fields follow the key built in font(): name, height, charset, the four style
    // flags, DPI and average width.
    std::map<std::tuple<std::string, int, int, bool, bool, bool, bool, int, int>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // WM_NCCREATE carries the pointer given to CreateWindowExW; messages that come before it
        // find no form and take the default path.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    // While CreateWindowExW is still running, window_ is null and the comparison fails, so
    // handle() sees no message before the constructor has the window.
    if (form != nullptr && form->window() == window &&
        form->handle(message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

namespace vcl {

// The form comes back complete but hidden, with its own copy of design; Show() makes it visible.
std::unique_ptr<vcl::FormPeer> CreateFormPeer(const FormDesign& design, const Handlers& handlers) {
    return std::make_unique<Win32Form>(design, handlers);
}

} // namespace vcl
