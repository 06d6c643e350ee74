// SPDX-License-Identifier: MIT
#include "formdef.h"

#include "dfm.h"

#include <algorithm>
#include <array>
#include <set>

namespace vcl {

// Turns the tree from ParseDfm into a FormDesign, refusing unknown classes, unknown or repeated
// properties and values of the wrong type or range. ReadFormDefinition fills in the form first,
// then hands its font to readComponent for each child. Each property gets a short-lived Reader,
// which checks the value and reports a failure with the property's line and name. Component
// properties are found in one table whose rows hold the classes they apply to as bits, while form
// properties go through a chain of comparisons. WindowedInTabOrder works on a finished design.
const char* ClassName(ComponentClass kind) {
    switch (kind) {
    case ComponentClass::Label:
        return "TLabel";
    case ComponentClass::Edit:
        return "TEdit";
    case ComponentClass::Panel:
        return "TPanel";
    case ComponentClass::Bevel:
        return "TBevel";
    case ComponentClass::RadioButton:
        return "TRadioButton";
    case ComponentClass::Memo:
        return "TMemo";
    case ComponentClass::Button:
        return "TButton";
    case ComponentClass::Timer:
        return "TTimer";
    }
    return "";
}

namespace {

// readComponent finds a class by trying these, so one left out here is refused as unknown even if
// ClassName has a name for it.
constexpr std::array allClasses = {
    ComponentClass::Label,       ComponentClass::Edit,  ComponentClass::Panel,
    ComponentClass::Bevel,       ComponentClass::Memo,  ComponentClass::Button,
    ComponentClass::RadioButton, ComponentClass::Timer,
};

template <typename Value> struct Named {
    const char* name;
    Value value;
};

// Red is the lowest byte and blue the third: clRed is 0x0000FF and clBlue 0xFF0000. A name that
// isn't listed is an error, but its colour can still be given as a number.
constexpr Named<TColor> colourNames[] = {
    {"clBlack", clBlack},     {"clMaroon", 0x000080},  {"clGreen", 0x008000},
    {"clOlive", 0x008080},    {"clNavy", 0x800000},    {"clPurple", 0x800080},
    {"clTeal", 0x808000},     {"clGray", 0x808080},    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},      {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", clWhite},     {"clWindow", clWindow},  {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace},
};

constexpr Named<int> charsetNames[] = {
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
};

// Reads one property's value as the type its rule asks for.
class Reader {
public:
    // Keeps a reference to the property and a view of the source, so it must not outlive either.
    Reader(std::string_view source, const DfmProperty& property)
        : source_(source), property_(property) {}

    [[noreturn]] void fail(const std::string& problem) const {
        throw FormDefinitionError(source_, property_.line, property_.name + ": " + problem);
    }

    // Both bounds are themselves allowed. Callers pass bounds that int can hold, except colour,
    // which relies on the cast to wrap.
    int integer(std::int64_t low, std::int64_t high) const {
        if (property_.value.kind != DfmValue::Kind::Integer) {
            fail("a number was expected");
        }
        std::int64_t value = property_.value.integer;
        if (value < low || value > high) {
            fail(std::to_string(value) + " is out of range");
        }
        return static_cast<int>(value);
    }

    int coordinate() const { return integer(-32768, 32767); }
    int size() const { return integer(0, 32767); }

    std::string string() const {
        if (property_.value.kind != DfmValue::Kind::String) {
            fail("a quoted string was expected");
        }
        return property_.value.text;
    }

    const std::string& identifier() const {
        if (property_.value.kind != DfmValue::Kind::Identifier) {
            fail("a name was expected");
        }
        return property_.value.text;
    }

    bool boolean() const {
        const std::string& word = identifier();
        if (word == "True") {
            return true;
        }
        if (word == "False") {
            return false;
        }
        fail("True or False was expected, not " + word);
    }

    // Taking the array by reference lets callers pass a braced list, with N worked out from it;
    // they then have to name Value themselves, as in oneOf<ScrollBars>. Case counts in the
    // comparison, and a word without a match throws, so there is no fallback value.
    template <typename Value, std::size_t N> Value oneOf(const Named<Value> (&names)[N]) const {
        const std::string& word = identifier();
        for (const auto& entry : names) {
            if (word == entry.name) {
                return entry.value;
            }
        }
        fail("unknown value " + word);
    }

    // A number may be written as a signed or an unsigned 32-bit value: 4278190085 (0xFF000005) and
    // -16777211 both leave integer() as -16777211.
    TColor colour() const {
        if (property_.value.kind == DfmValue::Kind::Integer) {
            return static_cast<TColor>(integer(-0x80000000ll, 0xFFFFFFFFll));
        }
        return oneOf(colourNames);
    }

    int charset() const {
        if (property_.value.kind == DfmValue::Kind::Integer) {
            return integer(0, 255);
        }
        return oneOf(charsetNames);
    }

    // The set's items, each of which must be one of allowed.
    std::set<std::string> set(std::initializer_list<const char*> allowed) const {
        if (property_.value.kind != DfmValue::Kind::Set) {
            fail("a set in [ ] was expected");
        }
        // Repeats collapse, so [fsBold, fsBold] counts as [fsBold]. An empty list is valid and
        // yields no items.
        std::set<std::string> items;
        for (const std::string& item : property_.value.items) {
            bool known = false;
            for (const char* name : allowed) {
                known = known || item == name;
            }
            if (!known) {
                fail("unknown item " + item);
            }
            items.insert(item);
        }
        return items;
    }

    // Records the handler's name and line without checking that such a handler exists.
    EventBinding event() const { return {identifier(), property_.line}; }

    std::vector<std::uint8_t> binary() const {
        if (property_.value.kind != DfmValue::Kind::Binary) {
            fail("binary data in { } was expected");
        }
        return property_.value.bytes;
    }

private:
    std::string_view source_;
    const DfmProperty& property_;
};

// Font.Name and its siblings, for forms and components alike; false if name is not one.
bool readFont(const std::string& name, const Reader& read, FontDesign& font) {
    // Changes only what the name covers, so a component that gives just Font.Height keeps the rest
    // of the form's font. A known name with a bad value throws; false is kept for names that
    // aren't a font's.
    if (name == "Font.Name") {
        font.name = read.string();
    } else if (name == "Font.Height") {
        font.height = read.integer(-1000, 1000);
    } else if (name == "Font.Charset") {
        font.charset = read.charset();
    } else if (name == "Font.Color") {
        font.color = read.colour();
    } else if (name == "Font.Style") {
        // The set replaces the whole style: items left out become false, so Font.Style = [] on a
        // component undoes bold taken over from the form.
        auto style = read.set({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        font.bold = style.count("fsBold") != 0;
        font.italic = style.count("fsItalic") != 0;
        font.underline = style.count("fsUnderline") != 0;
        font.strikeOut = style.count("fsStrikeOut") != 0;
    } else {
        return false;
    }
    return true;
}

// The classes that a property belongs to, one bit each.
using Classes = unsigned;
// The bit follows the enumerator's position: Label gives 1, Edit 2 and Timer, the eighth, 128.
constexpr Classes classBit(ComponentClass kind) {
    return 1u << static_cast<unsigned>(kind);
}
// Edit and Memo together give 2 | 32 = 34. At least one kind is needed, since an empty pack can't
// be folded over |.
template <typename... Kinds> constexpr Classes classesOf(Kinds... kinds) {
    return (classBit(kinds) | ...);
}

using C = ComponentClass;
// Written out by hand, so a new class has to be added here too. Otherwise it would have no Left or
// Top, and visual and withFont, which derive from this mask, would miss it as well.
constexpr Classes everyClass =
    classesOf(C::Label, C::Edit, C::Panel, C::Bevel, C::RadioButton, C::Memo, C::Button, C::Timer);
// Everything but timers lies somewhere on the form.
constexpr Classes visual = everyClass & ~classBit(C::Timer);
// Settles which classes take TabOrder and TabStop, what IsWindowed answers and thus what
// WindowedInTabOrder returns.
constexpr Classes windowed = classesOf(C::Edit, C::Panel, C::RadioButton, C::Memo, C::Button);
constexpr Classes withFont = visual & ~classBit(C::Bevel);

// The reader is a plain function pointer, which a lambda without captures converts to, so the
// table can be constexpr.
struct ComponentProperty {
    const char* name;
    Classes classes;
    void (*read)(ComponentDesign& design, const Reader& read);
};

// A row counts only if both its name and its classes match. A property given to the wrong class,
// such as Caption on an edit, is therefore reported as unknown.
constexpr ComponentProperty componentProperties[] = {
    // A timer's place is where the designer showed it; the running program has no use for it.
    {"Left", everyClass,
     [](ComponentDesign& d, const Reader& r) {
         // Read for timers too, so that a place of the wrong type or out of range is still an
         // error before it is dropped to 0.
         int value = r.coordinate();
         d.left = d.kind == C::Timer ? 0 : value;
     }},
    {"Top", everyClass,
     [](ComponentDesign& d, const Reader& r) {
         int value = r.coordinate();
         d.top = d.kind == C::Timer ? 0 : value;
     }},
    {"Width", visual,
     [](ComponentDesign& d, const Reader& r) {
         d.width = r.size();
     }},
    {"Height", visual,
     [](ComponentDesign& d, const Reader& r) {
         d.height = r.size();
     }},
    {"Caption", classesOf(C::Label, C::Panel, C::RadioButton, C::Button),
     [](ComponentDesign& d, const Reader& r) {
         // Caption and Text fill the same field. No class is in both rows, so neither can
         // overwrite the other.
         d.text = r.string();
     }},
    {"Text", classesOf(C::Edit),
     [](ComponentDesign& d, const Reader& r) {
         d.text = r.string();
     }},
    {"Color", classesOf(C::Edit, C::Panel, C::Memo),
     [](ComponentDesign& d, const Reader& r) {
         // These are the three classes for which readComponent sets paintsOwnBackground; the two
         // lists need to stay alike.
         d.color = r.colour();
     }},
    {"TabOrder", windowed,
     [](ComponentDesign& d, const Reader& r) {
         // Negative values are refused, which leaves the default of -1 to controls that give no
         // TabOrder. Those sort ahead of the ones that do.
         d.tabOrder = r.integer(0, 32767);
     }},
    {"TabStop", windowed,
     [](ComponentDesign& d, const Reader& r) {
         d.tabStop = r.boolean();
     }},
    {"ReadOnly", classesOf(C::Edit, C::Memo),
     [](ComponentDesign& d, const Reader& r) {
         d.readOnly = r.boolean();
     }},
    {"AutoSize", classesOf(C::Label, C::Edit),
     [](ComponentDesign& d, const Reader& r) {
         d.autoSize = r.boolean();
     }},
    {"Checked", classesOf(C::RadioButton),
     [](ComponentDesign& d, const Reader& r) {
         d.checked = r.boolean();
     }},
    {"WordWrap", classesOf(C::Memo),
     [](ComponentDesign& d, const Reader& r) {
         d.wordWrap = r.boolean();
     }},
    {"ScrollBars", classesOf(C::Memo),
     [](ComponentDesign& d, const Reader& r) {
         d.scrollBars = r.oneOf<ScrollBars>({{"ssNone", ScrollBars::None},
                                             {"ssHorizontal", ScrollBars::Horizontal},
                                             {"ssVertical", ScrollBars::Vertical},
                                             {"ssBoth", ScrollBars::Both}});
     }},
    {"BevelOuter", classesOf(C::Panel),
     [](ComponentDesign& d, const Reader& r) {
         d.bevelOuter = r.oneOf<BevelCut>({{"bvNone", BevelCut::None},
                                           {"bvLowered", BevelCut::Lowered},
                                           {"bvRaised", BevelCut::Raised}});
     }},
    {"Shape", classesOf(C::Bevel),
     [](ComponentDesign& d, const Reader& r) {
         d.shape =
             r.oneOf<BevelShape>({{"bsBox", BevelShape::Box}, {"bsFrame", BevelShape::Frame}});
     }},
    {"Style", classesOf(C::Bevel),
     [](ComponentDesign& d, const Reader& r) {
         // Fills the same enumeration as BevelOuter but with names of its own, and has no name for
         // None.
         d.bevelStyle =
             r.oneOf<BevelCut>({{"bsLowered", BevelCut::Lowered}, {"bsRaised", BevelCut::Raised}});
     }},
    {"Interval", classesOf(C::Timer),
     [](ComponentDesign& d, const Reader& r) {
         // The parser lets numbers up to 4294967295 through, so this bound keeps the cast to int
         // exact.
         d.interval = r.integer(0, 0x7FFFFFFF);
     }},
    {"Enabled", classesOf(C::Timer),
     [](ComponentDesign& d, const Reader& r) {
         d.enabled = r.boolean();
     }},
    {"OnClick", classesOf(C::Button),
     [](ComponentDesign& d, const Reader& r) {
         d.onClick = r.event();
     }},
    {"OnTimer", classesOf(C::Timer),
     [](ComponentDesign& d, const Reader& r) {
         d.onTimer = r.event();
     }},
};

bool readComponentProperty(ComponentDesign& design, const std::string& name, const Reader& read) {
    // Font names are tried first, as they have no rows in the table. For a bevel this step is
    // skipped, the table finds nothing either, and the false at the end makes readComponent report
    // the property.
    if ((withFont & classBit(design.kind)) != 0 && readFont(name, read, design.font)) {
        return true;
    }
    for (const ComponentProperty& property : componentProperties) {
        if (name == property.name && (property.classes & classBit(design.kind)) != 0) {
            property.read(design, read);
            return true;
        }
    }
    return false;
}

// False means that the name is unknown; a bad value throws instead. The readFont branch has an
// empty body because the call in its condition has already stored the value.
bool readFormProperty(FormDesign& form, const std::string& name, const Reader& read) {
    if (name == "Left") {
        form.left = read.coordinate();
    } else if (name == "Top") {
        form.top = read.coordinate();
    } else if (name == "ClientWidth") {
        form.clientWidth = read.size();
    } else if (name == "ClientHeight") {
        form.clientHeight = read.size();
    } else if (name == "Caption") {
        form.caption = read.string();
    } else if (name == "Color") {
        form.color = read.colour();
    } else if (readFont(name, read, form.font)) {
    } else if (name == "BorderStyle") {
        form.fixedSingleBorder = read.oneOf<bool>({{"bsSingle", true}, {"bsSizeable", false}});
    } else if (name == "BorderIcons") {
        // The three flags start as true and are replaced together: [biSystemMenu] turns the
        // minimize and maximize buttons off, while a form without BorderIcons keeps all three on.
        auto icons = read.set({"biSystemMenu", "biMinimize", "biMaximize"});
        form.systemMenu = icons.count("biSystemMenu") != 0;
        form.minimizeButton = icons.count("biMinimize") != 0;
        form.maximizeButton = icons.count("biMaximize") != 0;
    } else if (name == "FormStyle") {
        form.stayOnTop = read.oneOf<bool>({{"fsNormal", false}, {"fsStayOnTop", true}});
    } else if (name == "Position") {
        form.desktopCenter = read.oneOf<bool>({{"poDesigned", false}, {"poDesktopCenter", true}});
    } else if (name == "PixelsPerInch") {
        form.pixelsPerInch = read.integer(1, 10000);
    } else if (name == "TextHeight") {
        // The designer's measure of the form's font, which the layout here takes from the
        // font itself.
        read.integer(1, 1000);
    } else if (name == "Icon.Data") {
        // An IconError becomes a FormDefinitionError, the type that ReadFormDefinition promises
        // its callers. The line reported is the one where the property starts, not that of the bad
        // byte.
        try {
            form.icon = DecodeIcon(read.binary());
        } catch (const IconError& error) {
            read.fail(error.what());
        }
    } else if (name == "OnCreate") {
        form.onCreate = read.event();
    } else {
        return false;
    }
    return true;
}

// Each property once per object.
void checkUnique(std::set<std::string>& seen, const DfmProperty& property, const Reader& read) {
    // The insertion fails when the name is already there. Each object needs a fresh set, or two
    // components could not both have a Left.
    if (!seen.insert(property.name).second) {
        read.fail("given twice");
    }
}

// Works in a fixed order: the class, then its defaults, then the properties. The class has to come
// first because both the defaults and the allowed properties depend on it.
ComponentDesign readComponent(const DfmObject& object, const FontDesign& formFont,
                              std::string_view source) {
    ComponentDesign design;
    design.name = object.name;
    design.line = object.line;
    bool known = false;
    for (ComponentClass kind : allClasses) {
        if (object.className == ClassName(kind)) {
            design.kind = kind;
            known = true;
        }
    }
    if (!known) {
        throw FormDefinitionError(source, object.line, "unknown class " + object.className);
    }
    // The parser accepts objects nested to further levels, but a form is flat, so they are refused
    // here with the first child's line.
    if (!object.children.empty()) {
        throw FormDefinitionError(source, object.children.front().line,
                                  object.name + " can't hold components; the form holds them all");
    }
    // Defaults of the classes: the form's font, the usual colours and tab stops.
    design.font = formFont;
    // The defaults go in before the loop below so that the definition's values win. Panels paint
    // their own background but start with clBtnFace, whereas edits and memos start with clWindow.
    const Classes kind = classBit(design.kind);
    design.paintsOwnBackground = (classesOf(C::Edit, C::Panel, C::Memo) & kind) != 0;
    design.color = (classesOf(C::Edit, C::Memo) & kind) != 0 ? clWindow : clBtnFace;
    design.tabStop = (classesOf(C::Edit, C::Memo, C::Button) & kind) != 0;
    std::set<std::string> seen;
    for (const DfmProperty& property : object.properties) {
        Reader read(source, property);
        // Comes before the value is read, so a repeat is reported as one even when its value is
        // wrong too.
        checkUnique(seen, property, read);
        if (!readComponentProperty(design, property.name, read)) {
            read.fail("unknown property of " + object.className);
        }
    }
    return design;
}

} // namespace

bool IsWindowed(ComponentClass kind) {
    return (windowed & classBit(kind)) != 0;
}

// The pointers lead into design.components, so they hold only while the design lives and that
// vector is left unchanged. A temporary must not be passed.
std::vector<const ComponentDesign*> WindowedInTabOrder(const FormDesign& design) {
    std::vector<const ComponentDesign*> controls;
    for (const ComponentDesign& component : design.components) {
        if (IsWindowed(component.kind)) {
            controls.push_back(&component);
        }
    }
    // Stability keeps the definition's order among equal TabOrders: A, B and C with 2, 0 and 0
    // come out as B, C, A.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const ComponentDesign* a, const ComponentDesign* b) {
                         return a->tabOrder < b->tabOrder;
                     });
    return controls;
}

FormDesign ReadFormDefinition(std::string_view text, std::string_view source,
                              std::string_view formClass) {
    DfmObject top = ParseDfm(text, source);
    if (top.className != formClass) {
        throw FormDefinitionError(source, top.line,
                                  "the form is of class " + top.className + ", not " +
                                      std::string(formClass));
    }
    FormDesign form;
    form.name = top.name;
    form.className = top.className;
    form.line = top.line;
    std::set<std::string> seen;
    // The form's properties are read before its components, even those written after a nested
    // object, since the parser keeps the two in separate lists. A Font.Name line near the end of
    // the form thus still reaches the components as their default.
    for (const DfmProperty& property : top.properties) {
        Reader read(source, property);
        checkUnique(seen, property, read);
        if (!readFormProperty(form, property.name, read)) {
            read.fail("unknown property of the form");
        }
    }
    // Starts with the form's own name, so a component can't take that one either.
    std::set<std::string> names{form.name};
    for (const DfmObject& child : top.children) {
        if (!names.insert(child.name).second) {
            throw FormDefinitionError(source, child.line, "a second component named " + child.name);
        }
        form.components.push_back(readComponent(child, form.font, source));
    }
    return form;
}

} // namespace vcl
