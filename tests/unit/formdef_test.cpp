// SPDX-License-Identifier: MIT
// Reading form definitions: the syntax, the meaning of each property, the errors a broken one
// gives, and the program's own definition against the window it must make.
#include "app/unit1_dfm.h"
#include "vcl/dfm.h"
#include "vcl/formdef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vcl::ComponentClass;
using vcl::ComponentDesign;
using vcl::FormDesign;

// Checks the reading of form definitions in its stages: ParseDfm turns text into a tree of objects
// and values, ReadFormDefinition turns that into a design with defaults filled in, and DecodeIcon
// turns icon bytes into pixels. Snippets go through read(), which names them test.dfm and demands
// the class TForm1, and the error rows count on both. The ProgramDefinition tests read the
// program's built-in definition instead and look its components up by name.
FormDesign read(const std::string& text) {
    return vcl::ReadFormDefinition(text, "test.dfm", "TForm1");
}

// One object with a value of each kind the syntax knows here: number, string, set, empty set, bare
// word and bytes. ParseDfm gives the names no meaning, so Empty and Kind pass, where
// ReadFormDefinition refuses a property it does not know.
TEST(ParseDfm, ReadsObjectsPropertiesAndValues) {
    vcl::DfmObject top = vcl::ParseDfm("object Form1: TForm1\n"
                                       "  Left = -12\n"
                                       "  Caption = 'It''s'#12354'B'  // a comment\n"
                                       "  Font.Style = [fsBold, fsItalic]\n"
                                       "  Empty = []\n"
                                       "  Kind = bsSingle\n"
                                       "  Data = {\n"
                                       "    00FF\n"
                                       "    7a}\n"
                                       "  object Label1: TLabel\n"
                                       "  end\n"
                                       "end\n",
                                       "test.dfm");
    EXPECT_EQ(top.name, "Form1");
    EXPECT_EQ(top.className, "TForm1");
    // Must hold before the entries are indexed below. The nested Label1 is not among the six; it
    // goes to children.
    ASSERT_EQ(top.properties.size(), 6u);
    EXPECT_EQ(top.properties[0].value.integer, -12);
    // The doubled quote stands for one quote, and #12354 is the character with that decimal code,
    // 0x3042. The pieces join without a gap into one string, and the comment after them is
    // dropped.
    EXPECT_EQ(top.properties[1].value.text, "It's\u3042B");
    EXPECT_EQ(top.properties[2].name, "Font.Style");
    EXPECT_EQ(top.properties[2].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(top.properties[3].value.items.empty());
    EXPECT_EQ(top.properties[4].value.text, "bsSingle");
    // Hex digits may run over several lines and be in either case: 00FF and 7a make three bytes.
    EXPECT_EQ(top.properties[5].value.bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 0x7A}));
    EXPECT_EQ(top.properties[5].line, 7);
    ASSERT_EQ(top.children.size(), 1u);
    EXPECT_EQ(top.children[0].name, "Label1");
    EXPECT_EQ(top.children[0].line, 10);
}

struct BrokenRow {
    // Also becomes the test's name, so it must be unique among the rows and hold only letters,
    // digits and spaces.
    const char* what;
    const char* text;
    // The line the error must name, with the snippet's first line as 1.
    int line;
    // A part of the message, found anywhere in it, so the rest of the wording may change freely.
    const char* problem;
};

class BrokenDefinition : public testing::TestWithParam<BrokenRow> {};

// Runs one snippet and looks at the error it throws, both its line() and its text. An exception of
// another type is not caught here and fails the test as well.
TEST_P(BrokenDefinition, NamesTheLineAndTheProblem) {
    const BrokenRow& row = GetParam();
    try {
        read(row.text);
        // Reached only when the snippet was read without an error; it records the failure and
        // returns.
        FAIL() << "no error for " << row.what;
    } catch (const vcl::FormDefinitionError& error) {
        EXPECT_EQ(error.line(), row.line) << error.what();
        std::string message = error.what();
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the place, "test.dfm:3: " for the row given twice.
        EXPECT_EQ(message.rfind("test.dfm:" + std::to_string(row.line) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(row.problem), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Snippets, BrokenDefinition,
    testing::Values(
        BrokenRow{"empty", "", 1, "empty"},
        BrokenRow{"other form class", "object Form1: TForm2\nend\n", 1, "not TForm1"},
        BrokenRow{"unknown class", "object Form1: TForm1\n  object X: TGizmo\n  end\nend\n", 2,
                  "unknown class TGizmo"},
        BrokenRow{"unknown property",
                  "object Form1: TForm1\n  object L: TLabel\n    Left = 1\n    Spin = 3\n"
                  "  end\nend\n",
                  4, "unknown property of TLabel"},
        BrokenRow{"property of another class",
                  "object Form1: TForm1\n  object L: TLabel\n    ReadOnly = True\n  end\nend\n", 3,
                  "unknown property of TLabel"},
        BrokenRow{"unknown form property", "object Form1: TForm1\n  Spin = 3\nend\n", 2,
                  "unknown property of the form"},
        BrokenRow{"string for a number", "object Form1: TForm1\n  ClientWidth = 'wide'\nend\n", 2,
                  "a number was expected"},
        BrokenRow{"negative size",
                  "object Form1: TForm1\n  object E: TEdit\n    Width = -4\n  end\nend\n", 3,
                  "out of range"},
        BrokenRow{"unknown colour", "object Form1: TForm1\n  Color = clPuce\nend\n", 2,
                  "unknown value clPuce"},
        BrokenRow{"unknown style", "object Form1: TForm1\n  Font.Style = [fsBold, fsBlink]\nend\n",
                  2, "unknown item fsBlink"},
        BrokenRow{"not a boolean",
                  "object Form1: TForm1\n  object R: TRadioButton\n    Checked = Maybe\n"
                  "  end\nend\n",
                  3, "True or False"},
        BrokenRow{"unknown border", "object Form1: TForm1\n  BorderStyle = bsWavy\nend\n", 2,
                  "unknown value bsWavy"},
        BrokenRow{"given twice", "object Form1: TForm1\n  Left = 1\n  Left = 2\nend\n", 3,
                  "given twice"},
        BrokenRow{"two of one name",
                  "object Form1: TForm1\n  object A: TLabel\n  end\n  object A: TEdit\n  end\n"
                  "end\n",
                  4, "a second component named A"},
        BrokenRow{"nested component",
                  "object Form1: TForm1\n  object P: TPanel\n    object L: TLabel\n    end\n"
                  "  end\nend\n",
                  3, "can't hold components"},
        BrokenRow{"string not closed", "object Form1: TForm1\n  Caption = 'open\nend\n", 2,
                  "not closed"},
        BrokenRow{"end missing", "object Form1: TForm1\n  Left = 1\n", 3, "'end' of Form1"},
        BrokenRow{"text after the end", "object Form1: TForm1\nend\nend\n", 3, "after the last"},
        BrokenRow{"no equals sign", "object Form1: TForm1\n  Left 1\nend\n", 2, "'='"},
        BrokenRow{"odd hex digits", "object Form1: TForm1\n  Icon.Data = {ABC}\nend\n", 2,
                  "odd number"},
        BrokenRow{"not an icon", "object Form1: TForm1\n  Icon.Data = {00000200}\nend\n", 2,
                  "Icon.Data"},
        BrokenRow{"junk after a value", "object Form1: TForm1\n  Left = 1 2\nend\n", 2,
                  "end of the line"}),
    [](const testing::TestParamInfo<BrokenRow>& row) {
        // GoogleTest allows no spaces in a parameter's name, so "other form class" becomes
        // other_form_class.
        std::string name = row.param.what;
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

// The snippet sets as little as it can, so that what the components hold beyond it must come from
// the form or from the defaults of their class.
TEST(ReadFormDefinition, ComponentsGetTheFormsFontAndTheirClassDefaults) {
    FormDesign form = read("object Form1: TForm1\n"
                           "  Font.Height = -12\n"
                           "  Font.Name = 'Face'\n"
                           "  object L: TLabel\n"
                           "    Font.Name = 'Other'\n"
                           "  end\n"
                           "  object E: TEdit\n"
                           "  end\n"
                           "  object P: TPanel\n"
                           "  end\n"
                           "  object T: TTimer\n"
                           "  end\n"
                           "end\n");
    // The components come in the order of the text, which the indexes below rely on.
    ASSERT_EQ(form.components.size(), 4u);
    const ComponentDesign& label = form.components[0];
    EXPECT_EQ(label.font.name, "Other");
    // The font is inherited property by property: the label replaces the name and still takes the
    // height from the form.
    EXPECT_EQ(label.font.height, -12);
    EXPECT_FALSE(label.paintsOwnBackground);
    const ComponentDesign& edit = form.components[1];
    EXPECT_EQ(edit.font.name, "Face");
    // Nothing in the text gives a colour, so this is the default of TEdit; the panel below has
    // another.
    EXPECT_EQ(edit.color, vcl::clWindow);
    EXPECT_TRUE(edit.tabStop);
    const ComponentDesign& panel = form.components[2];
    EXPECT_EQ(panel.color, vcl::clBtnFace);
    // Unlike an edit, a panel is no tab stop unless its definition says so.
    EXPECT_FALSE(panel.tabStop);
    EXPECT_EQ(panel.bevelOuter, vcl::BevelCut::Raised);
    const ComponentDesign& timer = form.components[3];
    EXPECT_TRUE(timer.enabled);
    // In milliseconds, so a timer without an interval of its own fires once a second.
    EXPECT_EQ(timer.interval, 1000);
}

// The program's own definition.
class ProgramDefinition : public testing::Test {
protected:
    // By a plain pointer: a name made into a temporary string would make every reference this
    // returns look dangling to the compiler.
    const ComponentDesign* component(const char* name) const {
        // Returns a pointer into the fixture's own form, valid as long as the test runs, or null
        // for an unknown name, which the caller has to check before using it.
        for (const ComponentDesign& c : form.components) {
            if (c.name == name) {
                return &c;
            }
        }
        return nullptr;
    }
    // GoogleTest builds a new fixture for each test, so each one reads the definition anew. A
    // definition that can't be read throws here, before the test's body begins.
    FormDesign form = vcl::ReadFormDefinition(::Unit1Definition(), "Unit1.dfm", "TForm1");
};

// What the window must be and show, as the person using it and the handlers rely on it.
TEST_F(ProgramDefinition, GivesTheWindowWhatItMustShow) {
    // Compared whole, V11.5.22 included, so a changed caption in the definition needs the same
    // change here.
    EXPECT_EQ(form.caption, "ホロネ(V11.5.22)");
    EXPECT_EQ(form.clientWidth, 164);
    EXPECT_EQ(form.clientHeight, 315);
    EXPECT_TRUE(form.fixedSingleBorder && form.systemMenu && !form.minimizeButton &&
                !form.maximizeButton);
    EXPECT_TRUE(form.stayOnTop);
    EXPECT_TRUE(form.desktopCenter);
    // Handlers are held by name, as text; this checks the name the definition gives, not that a
    // method of that name exists.
    EXPECT_EQ(form.onCreate.handler, "FormCreate");

    using Check = bool (*)(const ComponentDesign&);
    // One row for each component to check: its name, its class, a description and a condition. The
    // description is only printed when the condition fails, so the two have to be kept in step by
    // hand. The lambdas capture nothing, which lets them convert to the plain function pointer
    // Check.
    const struct Row {
        const char* name;
        ComponentClass kind;
        const char* what;
        Check holds;
    } rows[] = {
        {"Label2", ComponentClass::Label, "the X position, auto-sized",
         [](const ComponentDesign& c) {
             return c.autoSize;
         }},
        {"Label3", ComponentClass::Label, "the Y position, auto-sized",
         [](const ComponentDesign& c) {
             return c.autoSize;
         }},
        {"Label11", ComponentClass::Label, "the $BGR heading",
         [](const ComponentDesign& c) {
             return c.text == "$BGR形式";
         }},
        {"Label17", ComponentClass::Label, "how to capture",
         [](const ComponentDesign& c) {
             return c.text == "※ Ctrl キーで、一覧に追加";
         }},
        {"Label18", ComponentClass::Label, "how to move the pointer",
         [](const ComponentDesign& c) {
             return c.text == "※ ↑↓←→で、位置微調整";
         }},
        {"Panel1", ComponentClass::Panel, "the swatch, raised, the first tab stop",
         [](const ComponentDesign& c) {
             // A panel is no tab stop by default, so the definition has to set this itself.
             return c.bevelOuter == vcl::BevelCut::Raised && c.tabStop && c.tabOrder == 0;
         }},
        {"Panel2", ComponentClass::Panel, "the swatch's black frame",
         [](const ComponentDesign& c) {
             // A panel is raised by default; without an explicit None the frame would get a bevel
             // of its own.
             return c.color == vcl::clBlack && c.bevelOuter == vcl::BevelCut::None;
         }},
        {"Bevel1", ComponentClass::Bevel, "the position's groove",
         [](const ComponentDesign& c) {
             return c.shape == vcl::BevelShape::Frame && c.bevelStyle == vcl::BevelCut::Lowered;
         }},
        {"Edit1", ComponentClass::Edit, "the decimal value, bold, read-only, no tab stop",
         [](const ComponentDesign& c) {
             // Edits are tab stops by default, so the definition must turn this off for each of
             // the six.
             return c.font.bold && c.readOnly && !c.tabStop;
         }},
        {"Edit2", ComponentClass::Edit, "red, read-only",
         [](const ComponentDesign& c) {
             return c.readOnly && !c.tabStop;
         }},
        {"Edit3", ComponentClass::Edit, "green, read-only",
         [](const ComponentDesign& c) {
             return c.readOnly && !c.tabStop;
         }},
        {"Edit4", ComponentClass::Edit, "blue, read-only",
         [](const ComponentDesign& c) {
             return c.readOnly && !c.tabStop;
         }},
        {"Edit5", ComponentClass::Edit, "the $BGR value, bold, read-only",
         [](const ComponentDesign& c) {
             return c.font.bold && c.readOnly && !c.tabStop;
         }},
        {"Edit6", ComponentClass::Edit, "the #RGB value, bold, read-only",
         [](const ComponentDesign& c) {
             return c.font.bold && c.readOnly && !c.tabStop;
         }},
        {"RadioButton1", ComponentClass::RadioButton, "a form, not chosen at the start",
         [](const ComponentDesign& c) {
             return !c.checked;
         }},
        {"RadioButton2", ComponentClass::RadioButton, "a form, not chosen at the start",
         [](const ComponentDesign& c) {
             return !c.checked;
         }},
        {"RadioButton3", ComponentClass::RadioButton, "the form chosen at the start, a tab stop",
         [](const ComponentDesign& c) {
             // The only one of the four that may be checked; the other rows demand the opposite.
             return c.checked && c.tabStop;
         }},
        {"RadioButton4", ComponentClass::RadioButton, "a form, not chosen at the start",
         [](const ComponentDesign& c) {
             return !c.checked;
         }},
        {"Memo1", ComponentClass::Memo, "the list: editable, empty, scrolled down, unwrapped",
         [](const ComponentDesign& c) {
             return !c.readOnly && c.text.empty() && c.scrollBars == vcl::ScrollBars::Vertical &&
                    !c.wordWrap && c.tabStop;
         }},
        {"Button1", ComponentClass::Button, "Clear, which empties the list",
         [](const ComponentDesign& c) {
             return c.text == "Clear" && c.onClick.handler == "Button1Click";
         }},
        {"Timer1", ComponentClass::Timer, "the sample, 20 times a second from the start",
         [](const ComponentDesign& c) {
             // 50 ms between ticks gives 1000 / 50 = 20 a second.
             return c.interval == 50 && c.enabled && c.onTimer.handler == "Timer1Timer";
         }},
        {"Timer2", ComponentClass::Timer, "the keys, 10 times a second once started",
         [](const ComponentDesign& c) {
             // Timers are enabled by default, so the definition must switch this one off for it to
             // wait until it is started.
             return c.interval == 100 && !c.enabled && c.onTimer.handler == "Timer2Timer";
         }},
    };
    for (const Row& row : rows) {
        const ComponentDesign* c = component(row.name);
        // Ends the whole test at a missing component, because the pointer is used next. The checks
        // after it only record a failure, so one run shows the faults of all rows.
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->kind, row.kind) << row.name;
        EXPECT_TRUE(row.holds(*c)) << row.name << ": " << row.what;
    }
}

} // namespace

namespace {

TEST_F(ProgramDefinition, TheIconIsAPictureOfSixteenColours) {
    // 16 by 16 pixels; the indexing below relies on it.
    ASSERT_EQ(form.icon.pixels.size(), 256u);
    auto at = [this](int x, int y) {
        // Rows lie one after another from the top, so the point (10, 1) is pixel 1 * 16 + 10 = 26.
        return form.icon.pixels[static_cast<std::size_t>(y * 16 + x)];
    };
    // Transparent corners, a black outline and the red bulb.
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(15, 15), 0u);
    // Alpha is the top byte, then red, green and blue: 0xFF000000 is opaque black and 0xFFFF0000
    // opaque red.
    EXPECT_EQ(at(10, 0), 0xFF000000u);
    EXPECT_EQ(at(10, 1), 0xFFFF0000u);
    for (std::uint32_t pixel : form.icon.pixels) {
        // A pixel is either opaque or wholly transparent, and a transparent one is plain 0, with
        // no colour left in its lower bytes.
        EXPECT_TRUE(pixel == 0 || pixel >> 24 == 0xFF);
    }
}

// Takes the program's own icon as a good sample and spoils one thing in each copy. It goes through
// ParseDfm because the raw bytes are needed, while a FormDesign holds the decoded pixels.
TEST(DecodeIcon, RefusesDataItCannotRead) {
    vcl::DfmObject top = vcl::ParseDfm(::Unit1Definition(), "Unit1.dfm");
    std::vector<std::uint8_t> icon;
    for (const vcl::DfmProperty& property : top.properties) {
        if (property.name == "Icon.Data") {
            icon = property.value.bytes;
        }
    }
    // Also catches a definition without Icon.Data, which leaves the vector empty. The size is that
    // of an icon file with one 16 by 16 picture of 4 bits a pixel: 6 bytes of header and 16 of
    // directory entry, then 40 of bitmap header, 64 of palette, 128 of pixels and 64 of mask.
    ASSERT_EQ(icon.size(), 318u);
    // The unspoiled bytes must decode, or the refusals below would prove nothing.
    EXPECT_NO_THROW(vcl::DecodeIcon(icon));
    // One byte short, 317 of 318, so the data ends within the mask, after all of the colours.
    std::vector<std::uint8_t> cut(icon.begin(), icon.end() - 1);
    EXPECT_THROW(vcl::DecodeIcon(cut), vcl::IconError);
    std::vector<std::uint8_t> cursor = icon;
    // The type field of the file header, where 1 means an icon and 2 a cursor.
    cursor[2] = 2;
    EXPECT_THROW(vcl::DecodeIcon(cursor), vcl::IconError);
    std::vector<std::uint8_t> deep = icon;
    // The bitmap header begins after the 22 bytes of file header and directory entry, and its bits
    // per pixel lie 14 bytes in, at 36. This claims 24 bits where the data has 4.
    deep[22 + 14] = 24;
    EXPECT_THROW(vcl::DecodeIcon(deep), vcl::IconError);
}

} // namespace
