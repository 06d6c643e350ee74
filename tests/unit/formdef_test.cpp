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

// The rows of broken definitions rely on these two fixed arguments: their messages must start with
// "test.dfm:" and one of them says "not TForm1".
FormDesign read(const std::string& text) {
    return vcl::ReadFormDefinition(text, "test.dfm", "TForm1");
}

// The parser looks at syntax alone, so made-up properties such as Empty and Kind pass here;
// ReadFormDefinition is what refuses unknown names.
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
    // An assertion that stops the test, since the checks below index the list.
    ASSERT_EQ(top.properties.size(), 6u);
    EXPECT_EQ(top.properties[0].value.integer, -12);
    // A doubled quote stands for one quote, and #12354 is a character by its decimal code, 0x3042.
    // Pieces written without a gap join into one string, and the // comment after them is no part
    // of it.
    EXPECT_EQ(top.properties[1].value.text, "It's\u3042B");
    EXPECT_EQ(top.properties[2].name, "Font.Style");
    EXPECT_EQ(top.properties[2].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(top.properties[3].value.items.empty());
    EXPECT_EQ(top.properties[4].value.text, "bsSingle");
    // The hex digits may run over several lines and be of either case.
    EXPECT_EQ(top.properties[5].value.bytes, (std::vector<std::uint8_t>{0x00, 0xFF, 0x7A}));
    EXPECT_EQ(top.properties[5].line, 7);
    ASSERT_EQ(top.children.size(), 1u);
    EXPECT_EQ(top.children[0].name, "Label1");
    EXPECT_EQ(top.children[0].line, 10);
}

// A definition with one fault, the line the error must name, and a part of its message. The first
// field also becomes the test's name.
struct BrokenRow {
    const char* what;
    const char* text;
    int line;
    const char* problem;
};

class BrokenDefinition : public testing::TestWithParam<BrokenRow> {};

// Reads the text and expects a FormDefinitionError whose line() and whose message agree on the
// place. An exception of another type is not caught here, and GoogleTest reports it as a failure.
TEST_P(BrokenDefinition, NamesTheLineAndTheProblem) {
    const BrokenRow& row = GetParam();
    try {
        read(row.text);
        // Reached only when nothing was thrown; FAIL returns from the test without throwing, so
        // the handler below does not run.
        FAIL() << "no error for " << row.what;
    } catch (const vcl::FormDefinitionError& error) {
        EXPECT_EQ(error.line(), row.line) << error.what();
        std::string message = error.what();
        EXPECT_EQ(message.rfind("test.dfm:" + std::to_string(row.line) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(row.problem), std::string::npos) << message;
    }
}

// The line is where the reader notices the fault. A repeated property or component name is
// reported at the second one, so "given twice" expects 3; an unclosed string at the line it opens
// on; a missing end at the line after the last newline, so two lines of text give 3.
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
        // GoogleTest wants unique test names of letters, digits and underscores. Spaces are the
        // one thing replaced, "not an icon" becoming "not_an_icon", so a new row's name must keep
        // to letters, digits and spaces and differ from the others.
        std::string name = row.param.what;
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

// Each component sets little or nothing, so what is read back comes from the form's font or from
// the defaults of its class.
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
    ASSERT_EQ(form.components.size(), 4u);
    const ComponentDesign& label = form.components[0];
    EXPECT_EQ(label.font.name, "Other");
    // The font is inherited property by property: the label replaces the name and still gets the
    // form's height.
    EXPECT_EQ(label.font.height, -12);
    EXPECT_FALSE(label.paintsOwnBackground);
    const ComponentDesign& edit = form.components[1];
    EXPECT_EQ(edit.font.name, "Face");
    // Edit and panel give no colour or tab stop, so these show that the defaults differ by class:
    // window colour and a tab stop for the edit, button face and no tab stop for the panel.
    EXPECT_EQ(edit.color, vcl::clWindow);
    EXPECT_TRUE(edit.tabStop);
    const ComponentDesign& panel = form.components[2];
    EXPECT_EQ(panel.color, vcl::clBtnFace);
    EXPECT_FALSE(panel.tabStop);
    EXPECT_EQ(panel.bevelOuter, vcl::BevelCut::Raised);
    const ComponentDesign& timer = form.components[3];
    EXPECT_TRUE(timer.enabled);
    // Milliseconds; a timer that says nothing is enabled and ticks once a second.
    EXPECT_EQ(timer.interval, 1000);
}

// The program's own definition.
class ProgramDefinition : public testing::Test {
protected:
    // By a plain pointer: a name made into a temporary string would make every reference this
    // returns look dangling to the compiler.
    static const ComponentDesign& component(const FormDesign& form, const char* name) {
        // Looks through the components in order and returns a reference into the given form, which
        // must outlive it.
        for (const ComponentDesign& c : form.components) {
            if (c.name == name) {
                return c;
            }
        }
        // Throwing ends the test with the missing name in the report, where there would be no
        // component to return a reference to.
        throw std::runtime_error(std::string("no component ") + name);
    }
    // GoogleTest builds a new fixture for each test, so the definition is read again each time and
    // no test sees another's changes. If it cannot be read, the exception fails the tests that use
    // this fixture.
    FormDesign form = vcl::ReadFormDefinition(::Unit1Definition(), "Unit1.dfm", "TForm1");
};

TEST_F(ProgramDefinition, TheWindow) {
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.caption, "ホロネ(V11.5.22)");
    EXPECT_EQ(form.clientWidth, 164);
    EXPECT_EQ(form.clientHeight, 315);
    // 49087 is 0x00BFBF with red in the low byte: red 191, green 191, blue 0.
    EXPECT_EQ(form.color, 49087);
    EXPECT_TRUE(form.fixedSingleBorder);
    EXPECT_TRUE(form.systemMenu);
    EXPECT_FALSE(form.minimizeButton);
    EXPECT_FALSE(form.maximizeButton);
    EXPECT_TRUE(form.stayOnTop);
    EXPECT_TRUE(form.desktopCenter);
    EXPECT_EQ(form.pixelsPerInch, 96);
    EXPECT_EQ(form.font.name, "ＭＳ Ｐゴシック");
    // A negative height measures the characters without the leading above them, as in Windows
    // fonts. At 96 pixels an inch, 12 pixels are 9 points.
    EXPECT_EQ(form.font.height, -12);
    EXPECT_EQ(form.font.charset, vcl::SHIFTJIS_CHARSET);
    EXPECT_EQ(form.font.color, vcl::clWindowText);
    EXPECT_EQ(form.onCreate.handler, "FormCreate");
    EXPECT_EQ(form.icon.width, 16);
    EXPECT_EQ(form.icon.height, 16);
}

// The order is that of the definition, not of the numbers in the names: Edit5 comes before Edit4,
// and Panel2 before Panel1, which lies inside its bounds.
TEST_F(ProgramDefinition, CreatesTheComponentsInOrder) {
    const char* order[] = {
        "Bevel1",       "Label2",  "Label3",  "Label5",       "Label6",       "Label7",
        "Label9",       "Label10", "Label11", "Label12",      "Label1",       "Label4",
        "Label8",       "Label13", "Label14", "Label15",      "Label16",      "Label17",
        "Label18",      "Label19", "Panel2",  "Panel1",       "Edit1",        "Edit2",
        "Edit3",        "Edit5",   "Edit4",   "Edit6",        "RadioButton1", "RadioButton2",
        "RadioButton3", "Memo1",   "Button1", "RadioButton4", "Timer1",       "Timer2",
    };
    // Checked first and fatally, so that the loop cannot index past the end of the components.
    ASSERT_EQ(form.components.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(form.components[i].name, order[i]) << i;
    }
}

// The text field holds what the component shows, whichever class it is: a label's caption, an
// edit's contents or a button's title.
struct PlaceRow {
    const char* name;
    ComponentClass kind;
    int left;
    int top;
    int width;
    int height;
    const char* text;
};

TEST_F(ProgramDefinition, PlacesSizesAndTexts) {
    // Panel2 reaches one pixel beyond Panel1 on each side: it spans 6 to 67 across and 25 to 53
    // down, Panel1 7 to 66 and 26 to 52. Moving or resizing one means changing the other as well.
    const PlaceRow rows[] = {
        {"Bevel1", ComponentClass::Bevel, 71, 6, 86, 47, ""},
        {"Label2", ComponentClass::Label, 125, 24, 24, 12, "0000"},
        {"Label11", ComponentClass::Label, 7, 109, 54, 12, "$BGR形式"},
        {"Label17", ComponentClass::Label, 7, 286, 141, 12, "※ Ctrl キーで、一覧に追加"},
        {"Label18", ComponentClass::Label, 7, 300, 143, 12, "※ ↑↓←→で、位置微調整"},
        {"Panel2", ComponentClass::Panel, 6, 25, 61, 28, ""},
        {"Panel1", ComponentClass::Panel, 7, 26, 59, 26, ""},
        {"Edit1", ComponentClass::Edit, 70, 80, 87, 21, "Edit1"},
        {"Edit4", ComponentClass::Edit, 122, 57, 35, 20, "Edit4"},
        {"RadioButton4", ComponentClass::RadioButton, 115, 155, 15, 13, ""},
        {"Memo1", ComponentClass::Memo, 6, 191, 150, 90, ""},
        {"Button1", ComponentClass::Button, 70, 154, 41, 17, "Clear"},
    };
    for (const PlaceRow& row : rows) {
        const ComponentDesign& c = component(form, row.name);
        EXPECT_EQ(c.kind, row.kind) << row.name;
        EXPECT_EQ(c.left, row.left) << row.name;
        EXPECT_EQ(c.top, row.top) << row.name;
        EXPECT_EQ(c.width, row.width) << row.name;
        EXPECT_EQ(c.height, row.height) << row.name;
        EXPECT_EQ(c.text, row.text) << row.name;
    }
}

TEST_F(ProgramDefinition, Fonts) {
    struct Row {
        const char* name;
        const char* face;
        int height;
        bool bold;
    };
    // The last two rows expect the same face and height as the form's own font, which a component
    // gets when it sets none. The others differ from it in face, height or weight.
    const Row rows[] = {
        {"Edit1", "ＭＳ 明朝", -15, true},         {"Edit5", "ＭＳ 明朝", -15, true},
        {"Edit6", "ＭＳ 明朝", -15, true},         {"Edit2", "ＭＳ Ｐゴシック", -13, false},
        {"Label1", "ＭＳ ゴシック", -12, false},   {"Label13", "ＭＳ ゴシック", -12, false},
        {"Label8", "ＭＳ Ｐゴシック", -12, false}, {"Memo1", "ＭＳ Ｐゴシック", -12, false},
    };
    for (const Row& row : rows) {
        const ComponentDesign& c = component(form, row.name);
        EXPECT_EQ(c.font.name, row.face) << row.name;
        EXPECT_EQ(c.font.height, row.height) << row.name;
        EXPECT_EQ(c.font.bold, row.bold) << row.name;
        // Charset and colour are not in the rows because they are the same for each component
        // listed, and equal to the form's.
        EXPECT_EQ(c.font.charset, vcl::SHIFTJIS_CHARSET) << row.name;
        EXPECT_EQ(c.font.color, vcl::clWindowText) << row.name;
    }
}

// Several values here are the opposite of their class defaults, so they hold only while the
// definition states them: an edit is a tab stop by default, a panel is not, and a panel's outer
// bevel is raised.
TEST_F(ProgramDefinition, TextBoxesListAndSwatch) {
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) {
        const ComponentDesign& c = component(form, name);
        EXPECT_TRUE(c.readOnly) << name;
        EXPECT_FALSE(c.tabStop) << name;
        EXPECT_FALSE(c.autoSize) << name;
        // 14671839 is 0xDFDFDF, a grey with each channel at 223.
        EXPECT_EQ(c.color, 14671839) << name;
    }
    const ComponentDesign& memo = component(form, "Memo1");
    EXPECT_EQ(memo.color, 14671839);
    EXPECT_EQ(memo.scrollBars, vcl::ScrollBars::Vertical);
    EXPECT_FALSE(memo.wordWrap);
    // Unlike the six text boxes, the list can be typed in, though it has the same grey.
    EXPECT_FALSE(memo.readOnly);
    EXPECT_EQ(memo.tabOrder, 10);
    const ComponentDesign& swatch = component(form, "Panel1");
    // A panel takes no tab stop by default; this one does, and comes first in the tab order.
    EXPECT_TRUE(swatch.tabStop);
    EXPECT_EQ(swatch.tabOrder, 0);
    EXPECT_EQ(swatch.bevelOuter, vcl::BevelCut::Raised);
    const ComponentDesign& frame = component(form, "Panel2");
    EXPECT_EQ(frame.color, vcl::clBlack);
    // Without its bevel the black panel is plain, and shows as a one-pixel line around the swatch
    // that lies within it.
    EXPECT_EQ(frame.bevelOuter, vcl::BevelCut::None);
    const ComponentDesign& bevel = component(form, "Bevel1");
    EXPECT_EQ(bevel.shape, vcl::BevelShape::Frame);
    EXPECT_EQ(bevel.bevelStyle, vcl::BevelCut::Lowered);
    const ComponentDesign& clear = component(form, "Button1");
    EXPECT_FALSE(clear.tabStop);
    // The place in the tab order is kept even where the component is no tab stop.
    EXPECT_EQ(clear.tabOrder, 12);
    // The definition gives the handler as a name; the test compares that text and calls nothing.
    EXPECT_EQ(clear.onClick.handler, "Button1Click");
}

TEST_F(ProgramDefinition, RadioButtonsAndTimers) {
    struct Row {
        const char* name;
        bool checked;
        bool tabStop;
        int tabOrder;
    };
    // The one checked button is also the one with a tab stop, so Tab reaches the group at its
    // current choice. The orders jump from 9 to 13 because the memo has 10 and the Clear button
    // 12.
    const Row radios[] = {{"RadioButton1", false, false, 7},
                          {"RadioButton2", false, false, 8},
                          {"RadioButton3", true, true, 9},
                          {"RadioButton4", false, false, 13}};
    for (const Row& row : radios) {
        const ComponentDesign& c = component(form, row.name);
        EXPECT_EQ(c.checked, row.checked) << row.name;
        EXPECT_EQ(c.tabStop, row.tabStop) << row.name;
        EXPECT_EQ(c.tabOrder, row.tabOrder) << row.name;
    }
    const ComponentDesign& sampling = component(form, "Timer1");
    // A tick every 50 milliseconds, 20 a second.
    EXPECT_EQ(sampling.interval, 50);
    EXPECT_TRUE(sampling.enabled);
    EXPECT_EQ(sampling.onTimer.handler, "Timer1Timer");
    const ComponentDesign& keyboard = component(form, "Timer2");
    EXPECT_EQ(keyboard.interval, 100);
    // Timers are enabled by default, so the definition must turn this one off for it to be idle at
    // the start.
    EXPECT_FALSE(keyboard.enabled);
    EXPECT_EQ(keyboard.onTimer.handler, "Timer2Timer");
}

} // namespace

namespace {

TEST_F(ProgramDefinition, TheIconIsAPictureOfSixteenColours) {
    // One value for each of 16 by 16 pixels; fatal, because the lambda below indexes without a
    // check.
    ASSERT_EQ(form.icon.pixels.size(), 256u);
    // Pixels lie row by row from the top left: (10, 1) is index 1 * 16 + 10 = 26.
    auto at = [this](int x, int y) {
        return form.icon.pixels[static_cast<std::size_t>(y * 16 + x)];
    };
    // Transparent corners, a black outline and the red bulb.
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(15, 15), 0u);
    EXPECT_EQ(at(10, 0), 0xFF000000u);
    // Alpha is in the top byte and red comes next, so this is opaque red. A TColor has red in the
    // low byte instead.
    EXPECT_EQ(at(10, 1), 0xFFFF0000u);
    // A pixel is either wholly transparent, with its colour bytes zero too, or wholly opaque;
    // partial alpha would fail here.
    for (std::uint32_t pixel : form.icon.pixels) {
        EXPECT_TRUE(pixel == 0 || pixel >> 24 == 0xFF);
    }
}

// Starts from the program's own icon, shows that it decodes, then spoils one thing at a time in a
// copy, so that each refusal has a single cause.
TEST(DecodeIcon, RefusesDataItCannotRead) {
    // The raw bytes come from the parser, since the form that ReadFormDefinition returns is
    // checked here only for decoded pixels.
    vcl::DfmObject top = vcl::ParseDfm(::Unit1Definition(), "Unit1.dfm");
    std::vector<std::uint8_t> icon;
    for (const vcl::DfmProperty& property : top.properties) {
        if (property.name == "Icon.Data") {
            icon = property.value.bytes;
        }
    }
    // An icon file's parts add up to this: 22 bytes of directory, a 40-byte bitmap header, 64 of
    // palette, 128 of pixels at 4 bits each and 64 of mask. Fatal, because the lines below cut the
    // last byte and write at fixed offsets.
    ASSERT_EQ(icon.size(), 318u);
    EXPECT_NO_THROW(vcl::DecodeIcon(icon));
    // One byte short at the end, so the directory and headers are still whole and only the last
    // row of the mask is incomplete.
    std::vector<std::uint8_t> cut(icon.begin(), icon.end() - 1);
    EXPECT_THROW(vcl::DecodeIcon(cut), vcl::IconError);
    std::vector<std::uint8_t> cursor = icon;
    // Bytes 2 and 3 hold the file's type, low byte first: 1 for an icon, 2 for a cursor.
    cursor[2] = 2;
    EXPECT_THROW(vcl::DecodeIcon(cursor), vcl::IconError);
    std::vector<std::uint8_t> deep = icon;
    // The bitmap header follows the 22 bytes of directory, and its bits per pixel are 14 bytes in,
    // low byte first. Byte 36 thus claims 24 bits a pixel, while the data still has 4.
    deep[22 + 14] = 24;
    EXPECT_THROW(vcl::DecodeIcon(deep), vcl::IconError);
}

} // namespace
