// SPDX-License-Identifier: MIT
// Gives a parsed form definition its meaning: which classes and properties exist, their types,
// their defaults, and the values they take. The result is plain data that a backend builds its
// window from; nothing here draws or knows a toolkit.
#pragma once

#include "colour/colour.h"
#include "icon.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

enum class ComponentClass { Label, Edit, Panel, Bevel, RadioButton, Memo, Button, Timer };

// "TLabel" and so on.
const char* ClassName(ComponentClass kind);

// clBlack, clWindowText and the other colour names of definitions.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int SHIFTJIS_CHARSET = 128;

struct FontDesign {
    std::string name = "MS Sans Serif";
    // Negative: the characters' height in pixels at 96 dpi; positive: the cell's height.
    int height = -11;
    int charset = DEFAULT_CHARSET;
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// A handler named by an event property, with the line that names it.
struct EventBinding {
    std::string handler;
    int line = 0;
};

enum class BevelCut { None, Lowered, Raised };
enum class BevelShape { Box, Frame };
enum class ScrollBars { None, Horizontal, Vertical, Both };

constexpr bool HasVerticalScrollBar(ScrollBars bars) {
    return bars == ScrollBars::Vertical || bars == ScrollBars::Both;
}
constexpr bool HasHorizontalScrollBar(ScrollBars bars) {
    return bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
}

struct ComponentDesign {
    std::string name;
    ComponentClass kind = ComponentClass::Label;
    int line = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Caption of labels, panels, buttons and radio buttons; Text of edits; Lines of memos.
    std::string text;
    FontDesign font;
    // Fills itself with its own colour, as edits, panels and memos do; labels and radio buttons
    // show the form's colour behind their text.
    bool paintsOwnBackground = false;
    TColor color = clBtnFace;
    int tabOrder = -1;
    bool tabStop = false;
    bool readOnly = false;
    // Labels fit their width to the caption; edits fit their height to the font.
    bool autoSize = true;
    bool checked = false;
    bool wordWrap = true;
    ScrollBars scrollBars = ScrollBars::None;
    BevelCut bevelOuter = BevelCut::Raised;
    BevelShape shape = BevelShape::Box;
    BevelCut bevelStyle = BevelCut::Lowered;
    int interval = 1000;
    bool enabled = true;
    EventBinding onClick;
    EventBinding onTimer;
};

struct FormDesign {
    std::string name;
    std::string className;
    int line = 0;
    std::string caption;
    // Where the window's frame goes, unless it is centred on the desktop.
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    TColor color = clBtnFace;
    FontDesign font;
    // The one border this program's forms have: single and fixed.
    bool fixedSingleBorder = false;
    bool systemMenu = true;
    bool minimizeButton = true;
    bool maximizeButton = true;
    bool stayOnTop = false;
    bool desktopCenter = false;
    int pixelsPerInch = 96;
    // The window's icon, from an .ico file's bytes; empty when the definition gives none.
    IconImage icon;
    EventBinding onCreate;
    // In the order the definition creates them.
    std::vector<ComponentDesign> components;
};

// Controls of a window of their own: all but labels and bevels, which the form draws, and timers.
bool IsWindowed(ComponentClass kind);

// The windowed controls of a definition in the order that Tab visits them and that they lie in,
// the first on top: by TabOrder, and in the definition's order where TabOrders are alike.
std::vector<const ComponentDesign*> WindowedInTabOrder(const FormDesign& design);

// Reads a whole definition whose top object must be of formClass; throws FormDefinitionError.
FormDesign ReadFormDefinition(std::string_view text, std::string_view source,
                              std::string_view formClass);

} // namespace vcl
