// SPDX-License-Identifier: MIT
// What the Win32 backend's two halves share: the form (win32_form.cpp: the window, its message
// handling, DPI layout, fonts, brushes, icon and tab order) and the controls on it
// (win32_controls.cpp). For vcl/win32's own files only.
#pragma once

#include "vcl/forms.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace vcl::win32 {

// A TColor and a COLORREF share their layout; system colours resolve first.
COLORREF colourRef(TColor colour);

// Definition pixels to device pixels at the window's DPI.
struct Scale {
    int dpi = 96;
    int pixelsPerInch = 96;
    int operator()(int value) const { return MulDiv(value, dpi, pixelsPerInch); }
};

// What every windowed control keeps: its window and what it was made from.
struct WindowedControl {
    HWND window = nullptr;
    const ComponentDesign* design = nullptr;
    // Colours for WM_CTLCOLOR*: its own background (or none: the form's), its text.
    bool paintsOwnBackground = false;
    COLORREF background = 0;
    COLORREF text = 0;
};

// A label, which the form lays out and paints (owner-drawn), so that a caption can be condensed.
class DrawnLabel {
public:
    virtual HWND window() const = 0;
    // The places were made for faces that the stand-ins are wider than. A caption that its
    // stand-in makes wider than its place is drawn condensed just enough to fit; the captions
    // set later keep that condensing.
    virtual void condenseToFit() = 0;
    // Fits the width to the caption, as an auto-sized label does.
    virtual void fit() = 0;
    virtual void paint(HDC dc, const RECT& area) = 0;

protected:
    ~DrawnLabel() = default;
};

// A bevel, which the form paints beneath its controls.
class DrawnBevel {
public:
    virtual void paint(HDC dc, const Scale& scale) const = 0;

protected:
    ~DrawnBevel() = default;
};

// What a control asks of the form it lies on, and what it leaves to it.
class FormSurface {
public:
    virtual HWND window() const = 0;
    virtual const Scale& scale() const = 0;
    virtual HBRUSH formBrush() const = 0;
    // The font at the current DPI; with an average character width, condensed to it.
    virtual HFONT font(const FontDesign& font, int averageWidth = 0) = 0;
    // A child window of the form for a windowed control, named after it.
    virtual WindowedControl& makeWindowed(const ComponentDesign& design, const wchar_t* windowClass,
                                          DWORD style, DWORD exStyle, const std::string& text) = 0;
    // The form lays out and paints the label, and paints the bevel, from now on.
    virtual void addLabel(DrawnLabel& label) = 0;
    virtual void addBevel(const DrawnBevel& bevel) = 0;
    // Runs fit each time the form has placed its controls and set their fonts.
    virtual void afterLayout(std::function<void()> fit) = 0;
    // The button's clicks run onClick.
    virtual void onClick(HWND button, std::function<void()> onClick) = 0;
    // A timer id of the form's window, whose ticks run onTimer; the window's property of the
    // timer's name holds it.
    virtual UINT_PTR timerFor(const std::string& name, std::function<void()> onTimer) = 0;

protected:
    ~FormSurface() = default;
};

// The window classes that controls need, registered once.
void RegisterControlClasses(HINSTANCE instance, HCURSOR cursor);

// A component made from its definition on the form.
std::unique_ptr<TComponent> MakeComponent(FormSurface& form, const ComponentDesign& design,
                                          const Handlers& handlers);

} // namespace vcl::win32
