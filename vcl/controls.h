// SPDX-License-Identifier: MIT
// The controls that a form definition declares, as the program's handlers see them: each offers
// only what the handlers use. A backend (Qt, Win32) implements them on real controls; painting,
// focus, selection, scrolling and editing by the user are the backend's own.
#pragma once

#include "colour/colour.h"

#include <string>
#include <string_view>
#include <vector>

class TComponent {
public:
    virtual ~TComponent() = default;
};

class TControl : public TComponent {
public:
    // When a control paints: a setter that changes what a control shows marks the change for
    // painting, and the window paints it at its next idle paint, after the events that wait.
    // Repaint paints it now instead: at once, or, inside a handler that the form runs (a timer's
    // tick, a button's click), as the handler returns, together with the handler's other
    // repaints and before the window takes its next event. A label, edit or panel that shows
    // what it holds paints nothing then; the other controls paint whole.
    virtual void Repaint() = 0;
};

// A caption drawn on the form's colour. Setting the caption it already has changes nothing.
class TLabel : public TControl {
public:
    static constexpr std::string_view ClassName = "TLabel";

    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
};

// A one-line text box. Setting the text it already has changes nothing, so a selection in it
// survives.
class TEdit : public TControl {
public:
    static constexpr std::string_view ClassName = "TEdit";

    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// A panel filled with its colour; the colour reads back exactly as it was set, and a system
// colour is shown as its RGB value.
class TPanel : public TControl {
public:
    static constexpr std::string_view ClassName = "TPanel";

    virtual TColor Color() const = 0;
    virtual void SetColor(TColor color) = 0;
};

// A lowered frame drawn on the form; the program never touches it.
class TBevel : public TControl {
public:
    static constexpr std::string_view ClassName = "TBevel";
};

class TRadioButton : public TControl {
public:
    static constexpr std::string_view ClassName = "TRadioButton";

    virtual bool Checked() const = 0;
};

// A multi-line text box that the user can edit, select in and copy from.
class TMemo : public TControl {
public:
    static constexpr std::string_view ClassName = "TMemo";

    // Adds a line of its own at the end: followed by a line break when the text is empty or
    // ends with one, else after a line break. The user's caret and selection stay where they
    // are, and so does the view, except that a caret at the end of the text stays at the new
    // end and the view follows it down. The view never scrolls sideways, and the line cannot
    // be undone.
    virtual void AppendLine(const std::string& line) = 0;
    // Removes all lines.
    virtual void Clear() = 0;
    // Draws its text condensed just enough that each of these lines shows whole in its visible
    // width beside its scroll bar, where the installed face is wider than the designed one (as
    // the stand-ins for the Japanese faces are); a face in which they fit is drawn as it is.
    virtual void CondenseToFit(const std::vector<std::string>& lines) = 0;
};

class TButton : public TControl {
public:
    static constexpr std::string_view ClassName = "TButton";
};

// Ticks on the UI thread at its interval while enabled, calling its OnTimer handler.
class TTimer : public TComponent {
public:
    static constexpr std::string_view ClassName = "TTimer";

    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};
