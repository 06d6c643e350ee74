// SPDX-License-Identifier: MIT
// The main window's logic on the real control layer and a fake screen: what the sampling tick
// shows, how the keyboard tick moves the pointer and captures, the list and Clear.
#include "app/Unit1.h"
#include "app/unit1_dfm.h"

#include "fake/fake_screen.h"
#include "screen/keystate.h"
#include "user.h"
#include "vcl/formdef.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each virtual key on a physical key of its own, as on a keyboard.
void press(int key) {
    screen::NoteKeyEvent(static_cast<std::uint32_t>(key), key, true, false);
}

class Window : public WindowFixture {
protected:
    std::string memo() const { return user::MemoText("Memo1"); }
};

TEST_F(Window, StartsAsDefined) {
    EXPECT_EQ(form->Label2->Caption(), "0000");
    EXPECT_EQ(form->Label3->Caption(), "0000");
    EXPECT_EQ(form->Edit1->Text(), "Edit1");
    EXPECT_EQ(form->Edit6->Text(), "Edit6");
    EXPECT_TRUE(form->RadioButton3->Checked());
    EXPECT_FALSE(form->RadioButton1->Checked());
    EXPECT_EQ(memo(), "");
    EXPECT_TRUE(form->Timer1->Enabled());
    // FormCreate has run.
    EXPECT_TRUE(form->Timer2->Enabled());
}

// A tick paints the controls whose values changed, each once and before the tick is over, and
// nothing that shows what it showed already.
TEST_F(Window, ATickPaintsOnlyWhatChangedAndThatOnce) {
    // Only the test's own ticks: one of the timer's would take each change first.
    form->Timer1->SetEnabled(false);
    form->Show();
    // The pointer at (x, y) over one colour everywhere, and the paints of the next tick.
    auto tick = [](int x, int y, TColor colour) {
        Fake().pointer = {x, y};
        Fake().pixel = [colour](int, int) {
            return colour;
        };
        return user::PaintsInTick("Timer1");
    };
    tick(10, 20, RgbColor(18, 52, 86));
    std::map<std::string, int> still = tick(10, 20, RgbColor(18, 52, 86));
    EXPECT_TRUE(still.empty()) << still.size() << " controls painted, " << still.begin()->first;

    EXPECT_EQ(tick(11, 20, RgbColor(18, 52, 86)), (std::map<std::string, int>{{"Label2", 1}}));

    // A colour of other channels everywhere: every value changes but the Y position.
    EXPECT_EQ(tick(12, 20, RgbColor(200, 100, 50)), (std::map<std::string, int>{{"Label2", 1},
                                                                                {"Panel1", 1},
                                                                                {"Edit1", 1},
                                                                                {"Edit2", 1},
                                                                                {"Edit3", 1},
                                                                                {"Edit4", 1},
                                                                                {"Edit5", 1},
                                                                                {"Edit6", 1}}));
}

// A handler that sets a control and does not repaint it still has the window show the new
// value, once the window paints at its leisure; and what it shows is the whole control as it
// paints afresh, through values that share some glyphs and not others.
TEST_F(Window, AControlSetWithoutRepaintShowsItsValueAtTheNextIdlePaint) {
    stopTimers();
    form->Show();
    user::Idle();
    const struct {
        const char* name;
        std::function<void(TForm1&, int)> set;
    } controls[] = {
        {"Label2",
         [](TForm1& f, int i) {
             f.Label2->SetCaption(i == 0 ? "-1288" : "-1287");
         }},
        {"Edit5",
         [](TForm1& f, int i) {
             f.Edit5->SetText(i == 0 ? "$3264C8" : "$3265C8");
         }},
        {"Panel1",
         [](TForm1& f, int i) {
             f.Panel1->SetColor(i == 0 ? RgbColor(200, 100, 50) : RgbColor(255, 0, 0));
         }},
    };
    for (const auto& control : controls) {
        for (int value : {0, 1}) {
            const std::vector<TColor> before = user::Shown(control.name);
            control.set(*form, value);
            user::Idle();
            const std::vector<TColor> shown = user::Shown(control.name);
            EXPECT_NE(shown, before) << control.name << " still shows what it showed";
            user::RepaintWhole(control.name);
            EXPECT_EQ(shown, user::Shown(control.name)) << control.name << " is shown in part";
        }
    }
}

TEST_F(Window, TabVisitsTheTabStopsInOrderFromTheSwatch) {
    EXPECT_EQ(user::TabStops(), (std::vector<std::string>{"Panel1", "RadioButton3", "Memo1"}));
    form->Show();
    EXPECT_EQ(user::FocusedControl(), "Panel1");
}

struct SampleRow {
    TColor colour;
    const char* decimal;
    const char* red;
    const char* green;
    const char* blue;
    const char* bgr;
    const char* html;
    // What the swatch paints: a failed read (-1) resolves to system colour 255, black.
    TColor painted;
};

class SamplingTick : public Window, public testing::WithParamInterface<SampleRow> {};

TEST_P(SamplingTick, FillsEveryControl) {
    const SampleRow& row = GetParam();
    sample(12, 34, row.colour);
    EXPECT_EQ(form->Label2->Caption(), "12");
    EXPECT_EQ(form->Label3->Caption(), "34");
    EXPECT_EQ(form->Panel1->Color(), row.colour);
    EXPECT_EQ(user::PaintedColour("Panel1"), row.painted);
    EXPECT_EQ(form->Edit1->Text(), row.decimal);
    EXPECT_EQ(form->Edit2->Text(), row.red);
    EXPECT_EQ(form->Edit3->Text(), row.green);
    EXPECT_EQ(form->Edit4->Text(), row.blue);
    EXPECT_EQ(form->Edit5->Text(), row.bgr);
    EXPECT_EQ(form->Edit6->Text(), row.html);
    // One read, at the pointer.
    ASSERT_EQ(Fake().pixelReads.size(), 1u);
    EXPECT_EQ(Fake().pixelReads[0].X, 12);
    EXPECT_EQ(Fake().pixelReads[0].Y, 34);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, SamplingTick,
    testing::Values(SampleRow{0, "0", "0", "0", "0", "$000000", "#000000", 0},
                    SampleRow{255, "255", "255", "0", "0", "$0000FF", "#FF0000", 255},
                    SampleRow{49087, "49087", "191", "191", "0", "$00BFBF", "#BFBF00", 49087},
                    SampleRow{14671839, "14671839", "223", "223", "223", "$DFDFDF", "#DFDFDF",
                              14671839},
                    SampleRow{-1, "0", "255", "255", "255", "$000000", "#FFFFFF", 0}));

TEST_F(Window, PositionsLeftOfAndAboveThePrimaryMonitorAreNegative) {
    sample(-5, -1200, 0);
    EXPECT_EQ(form->Label2->Caption(), "-5");
    EXPECT_EQ(form->Label3->Caption(), "-1200");
    EXPECT_EQ(Fake().pixelReads.back().X, -5);
    EXPECT_EQ(Fake().pixelReads.back().Y, -1200);
}

TEST_F(Window, AnUnreadablePointerLeavesTheLastSampleShown) {
    sample(40, 50, 49087);
    Fake().pointerReadable = false;
    Fake().pixel = [](int, int) {
        return 255;
    };
    form->Timer1Timer();
    EXPECT_EQ(form->Label2->Caption(), "40");
    EXPECT_EQ(form->Label3->Caption(), "50");
    EXPECT_EQ(form->Panel1->Color(), 49087);
    EXPECT_EQ(form->Edit1->Text(), "49087");
    EXPECT_EQ(form->Edit6->Text(), "#BFBF00");
    // Nothing was read of a place the pointer is not at.
    EXPECT_EQ(Fake().pixelReads.size(), 1u);
    // Ctrl adds the last sample.
    press(screen::VkLControl);
    form->Timer2Timer();
    EXPECT_EQ(memo(), "X-40:Y-50 : #BFBF00\n");
}

TEST_F(Window, ARepeatedSampleKeepsTheSelectionInATextBox) {
    sample(1, 2, 49087);
    user::SelectAllInEdit("Edit6");
    sample(1, 2, 49087);
    EXPECT_EQ(user::EditSelection("Edit6"), "#BFBF00");
    // A new colour is new text, and the selection goes with the old one.
    sample(1, 2, 255);
    EXPECT_EQ(form->Edit6->Text(), "#FF0000");
}

std::string describe(const user::Rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " to " +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

// The labels the definition declares, with the places it gives them.
std::vector<std::pair<std::string, user::Rect>> designedLabels() {
    vcl::FormDesign design = vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    std::vector<std::pair<std::string, user::Rect>> labels;
    for (const vcl::ComponentDesign& component : design.components) {
        if (component.kind == vcl::ComponentClass::Label) {
            labels.emplace_back(component.name, user::Rect{component.left, component.top,
                                                           component.left + component.width,
                                                           component.top + component.height});
        }
    }
    return labels;
}

// The faces that stand in for the designed ones are wider; a caption must still fit its place.
TEST_F(Window, EveryCaptionFitsItsDesignedPlace) {
    const auto labels = designedLabels();
    ASSERT_EQ(labels.size(), 19u);
    for (const auto& [name, designed] : labels) {
        const user::Rect ink = user::CaptionInk(name.c_str());
        EXPECT_FALSE(ink.empty()) << name << " paints nothing";
        EXPECT_TRUE(designed.contains(ink))
            << name << " paints " << describe(ink) << " outside " << describe(designed);
        EXPECT_TRUE(designed.contains(user::Place(name.c_str())))
            << name << " lies at " << describe(user::Place(name.c_str()));
    }
}

TEST_F(Window, LabelsShowTheirWholeCaptions) {
    sample(-12345, -67890, 0);
    for (const auto& [name, designed] : designedLabels()) {
        const user::Rect ink = user::CaptionInk(name.c_str());
        const user::Rect place = user::Place(name.c_str());
        EXPECT_TRUE(place.contains(ink))
            << name << " paints " << describe(ink) << " outside itself, " << describe(place);
    }
}

// The frame around the position is a groove that the form itself draws: on every edge a dark
// line outside a light one, as the definition's lowered frame bevel is, and the form's colour
// (Color = 49087 in the definition) beside it.
TEST_F(Window, TheFormDrawsTheBevelAsAGroove) {
    const TColor formColour = 49087;
    // Bevel1 spans x 71 to 156 and y 6 to 52.
    const TColor dark = user::FormColourAt(71, 30);
    const TColor light = user::FormColourAt(72, 30);
    EXPECT_NE(dark, formColour);
    EXPECT_NE(light, formColour);
    EXPECT_NE(dark, light);
    EXPECT_EQ(user::FormColourAt(73, 30), formColour);
    EXPECT_EQ(user::FormColourAt(100, 6), dark);
    EXPECT_EQ(user::FormColourAt(100, 7), light);
    // On the right and at the bottom the light line lies outside. Labels fill themselves with
    // the form's colour and may cover the lines where their captions run wide, so the right
    // edge is looked at above the first one.
    EXPECT_EQ(user::FormColourAt(155, 9), dark);
    EXPECT_EQ(user::FormColourAt(156, 9), light);
    EXPECT_EQ(user::FormColourAt(157, 9), formColour);
    EXPECT_EQ(user::FormColourAt(100, 51), dark);
    EXPECT_EQ(user::FormColourAt(100, 52), light);
}

// Every edit sits in a frame two pixels deep, of colours neither its face's nor the form's, and
// a new text leaves it as it was: the frame is not the text's to repaint.
TEST_F(Window, EditsKeepTheirFramesAsTheirTextsChange) {
    form->Timer1->SetEnabled(false);
    form->Show();
    vcl::FormDesign design = vcl::ReadFormDefinition(Unit1Definition(), "Unit1.dfm", "TForm1");
    // The frame's two rings across the middle of each edge, outside in: top, left, bottom,
    // right.
    auto rings = [](const vcl::ComponentDesign& edit) {
        const int right = edit.left + edit.width - 1;
        const int bottom = edit.top + edit.height - 1;
        const int across = edit.left + edit.width / 2;
        const int down = edit.top + edit.height / 2;
        std::vector<TColor> colours;
        for (int ring = 0; ring < 2; ++ring) {
            colours.push_back(user::ShownColourAt(across, edit.top + ring));
            colours.push_back(user::ShownColourAt(edit.left + ring, down));
            colours.push_back(user::ShownColourAt(across, bottom - ring));
            colours.push_back(user::ShownColourAt(right - ring, down));
        }
        return colours;
    };
    sample(10, 20, RgbColor(18, 52, 86));
    std::vector<std::pair<const vcl::ComponentDesign*, std::vector<TColor>>> framed;
    for (const vcl::ComponentDesign& component : design.components) {
        if (component.kind == vcl::ComponentClass::Edit) {
            framed.emplace_back(&component, rings(component));
        }
    }
    ASSERT_EQ(framed.size(), 6u);
    sample(11, 21, RgbColor(200, 100, 50));
    for (const auto& [edit, before] : framed) {
        const std::vector<TColor> now = rings(*edit);
        EXPECT_EQ(now, before) << edit->name << "'s frame changed with its text";
        for (std::size_t ring = 0; ring < 2; ++ring) {
            const TColor* edge = &now[4 * ring];
            EXPECT_EQ(edge[0], edge[1]) << edit->name << ", ring " << ring;
            EXPECT_EQ(edge[2], edge[3]) << edit->name << ", ring " << ring;
            EXPECT_NE(edge[0], ResolveColor(edit->color))
                << edit->name << " has no frame, ring " << ring;
            EXPECT_NE(edge[0], ResolveColor(design.color))
                << edit->name << " has no frame, ring " << ring;
            EXPECT_NE(edge[2], ResolveColor(edit->color))
                << edit->name << " has no frame below, ring " << ring;
        }
        EXPECT_NE(now[0], now[4]) << edit->name << "'s frame is one line deep";
    }
}

struct MoveRow {
    const char* keys;
    std::vector<int> down;
    TPoint from;
    std::vector<TPoint> moves;
    TPoint to;
};

class KeyboardTick : public Window, public testing::WithParamInterface<MoveRow> {};

TEST_P(KeyboardTick, MovesThePointer) {
    const MoveRow& row = GetParam();
    Fake().pointer = row.from;
    for (int key : row.down) {
        press(key);
    }
    form->Timer2Timer();
    ASSERT_EQ(Fake().moves.size(), row.moves.size());
    for (std::size_t i = 0; i < row.moves.size(); ++i) {
        EXPECT_EQ(Fake().moves[i].X, row.moves[i].X) << i;
        EXPECT_EQ(Fake().moves[i].Y, row.moves[i].Y) << i;
    }
    EXPECT_EQ(Fake().pointer.X, row.to.X);
    EXPECT_EQ(Fake().pointer.Y, row.to.Y);
    EXPECT_EQ(memo(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTick,
    testing::Values(
        MoveRow{"none", {}, {10, 10}, {}, {10, 10}},
        MoveRow{"left", {screen::VkLeft}, {10, 10}, {{9, 10}}, {9, 10}},
        MoveRow{"right", {screen::VkRight}, {10, 10}, {{11, 10}}, {11, 10}},
        MoveRow{"up", {screen::VkUp}, {10, 10}, {{10, 9}}, {10, 9}},
        MoveRow{"down", {screen::VkDown}, {10, 10}, {{10, 11}}, {10, 11}},
        // Each move starts from where the last one put the pointer.
        MoveRow{"left and up", {screen::VkLeft, screen::VkUp}, {10, 10}, {{9, 10}, {9, 9}}, {9, 9}},
        MoveRow{"left and right",
                {screen::VkLeft, screen::VkRight},
                {10, 10},
                {{9, 10}, {10, 10}},
                {10, 10}},
        MoveRow{"all four",
                {screen::VkLeft, screen::VkRight, screen::VkUp, screen::VkDown},
                {10, 10},
                {{9, 10}, {10, 10}, {10, 9}, {10, 10}},
                {10, 10}},
        // The platform keeps the pointer on the screen.
        MoveRow{"left and right at the left edge",
                {screen::VkLeft, screen::VkRight},
                {0, 5},
                {{-1, 5}, {1, 5}},
                {1, 5}}),
    [](const testing::TestParamInfo<MoveRow>& row) {
        std::string name = row.param.keys;
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

TEST_F(Window, AnUnreadablePointerIsNotMoved) {
    Fake().pointer = {10, 10};
    Fake().pointerReadable = false;
    press(screen::VkRight);
    press(screen::VkDown);
    form->Timer2Timer();
    EXPECT_TRUE(Fake().moves.empty());
}

TEST_F(Window, EitherControlKeyCapturesOneLinePerTick) {
    sample(12, 34, 49087);
    const std::string line = "X-12:Y-34 : #BFBF00\n";
    struct Row {
        const char* what;
        std::vector<int> down;
        std::string expected;
    };
    const Row rows[] = {
        {"none", {}, ""},
        {"left", {screen::VkLControl}, line},
        {"right", {screen::VkRControl}, line},
        {"both", {screen::VkLControl, screen::VkRControl}, line},
    };
    for (const Row& row : rows) {
        screen::NoteWindowDeactivated();
        form->Button1Click();
        for (int key : row.down) {
            press(key);
        }
        form->Timer2Timer();
        EXPECT_EQ(memo(), row.expected) << row.what;
    }
    // Held down, one line each tick.
    form->Timer2Timer();
    form->Timer2Timer();
    EXPECT_EQ(memo(), line + line + line);
}

TEST_F(Window, ACaptureWithAnArrowShowsTheSampleFromBeforeTheMove) {
    Fake().pixel = [](int x, int) {
        return x == 12 ? 49087 : 255;
    };
    Fake().pointer = {12, 34};
    form->Timer1Timer();
    press(screen::VkLControl);
    press(screen::VkRight);
    form->Timer2Timer();
    EXPECT_EQ(Fake().pointer.X, 13);
    form->Timer1Timer();
    form->Timer2Timer();
    EXPECT_EQ(memo(), "X-12:Y-34 : #BFBF00\nX-13:Y-34 : #FF0000\n");
}

struct ModeRow {
    const char* radio;
    const char* line;
    const char* failedReadLine;
};

class CaptureMode : public Window, public testing::WithParamInterface<ModeRow> {};

TEST_P(CaptureMode, WritesTheCheckedForm) {
    const ModeRow& row = GetParam();
    user::CheckRadio(row.radio);
    press(screen::VkLControl);
    sample(12, 34, 49087);
    form->Timer2Timer();
    sample(-3, 0, -1);
    form->Timer2Timer();
    EXPECT_EQ(memo(), std::string(row.line) + "\n" + row.failedReadLine + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CaptureMode,
    testing::Values(ModeRow{"RadioButton1", "X-12:Y-34 : 49087", "X--3:Y-0 : 0"},
                    ModeRow{"RadioButton2", "X-12:Y-34 : $00BFBF", "X--3:Y-0 : $000000"},
                    ModeRow{"RadioButton3", "X-12:Y-34 : #BFBF00", "X--3:Y-0 : #FFFFFF"},
                    ModeRow{"RadioButton4", "X-12:Y-34 : R-191 G-191 B-0",
                            "X--3:Y-0 : R-255 G-255 B-255"}),
    [](const testing::TestParamInfo<ModeRow>& row) { return std::string(row.param.radio); });

TEST_F(Window, ACaptureIsALineOfItsOwn) {
    sample(1, 2, 0);
    struct Row {
        const char* what;
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {"empty", "", "X-1:Y-2 : #000000\n"},
        {"ends with a break", "mine\n", "mine\nX-1:Y-2 : #000000\n"},
        // A last line typed without a break keeps its own line; no break follows the capture.
        {"typed last line", "mine", "mine\nX-1:Y-2 : #000000"},
        {"empty last line after text", "a\n\n", "a\n\nX-1:Y-2 : #000000\n"},
    };
    press(screen::VkRControl);
    for (const Row& row : rows) {
        user::SetMemoText("Memo1", row.before);
        form->Timer2Timer();
        EXPECT_EQ(memo(), row.after) << row.what;
    }
}

TEST_F(Window, ClearEmptiesTheList) {
    sample(1, 2, 0);
    press(screen::VkLControl);
    form->Timer2Timer();
    form->Timer2Timer();
    ASSERT_NE(memo(), "");
    user::Click("Button1");
    EXPECT_EQ(memo(), "");
    user::Click("Button1");
    EXPECT_EQ(memo(), "");
}

TEST_F(Window, AppendingKeepsTheUsersSelection) {
    sample(7, 8, 255);
    press(screen::VkLControl);
    struct Row {
        const char* what;
        int start;
        int length;
        const char* selected;
    };
    const std::string text = "first\nsecond\n";
    const Row rows[] = {
        {"inside", 0, 5, "first"},
        {"to the end", 6, 7, "second\n"},
        {"everything", 0, 13, "first\nsecond\n"},
        {"backwards from the end", 13, -7, "second\n"},
    };
    for (const Row& row : rows) {
        user::SetMemoText("Memo1", text);
        user::SelectInMemo("Memo1", row.start, row.length);
        form->Timer2Timer();
        form->Timer2Timer();
        EXPECT_EQ(user::MemoSelection("Memo1"), row.selected) << row.what;
        EXPECT_EQ(memo(), text + "X-7:Y-8 : #FF0000\nX-7:Y-8 : #FF0000\n") << row.what;
    }
}

// The list's text and where the user left the caret in it.
struct ListWithCaret {
    const char* what;
    const char* text;
    int caret;
};

void setList(const ListWithCaret& list) {
    user::SetMemoText("Memo1", list.text);
    user::SelectInMemo("Memo1", list.caret, 0);
}

TEST_F(Window, AnAppendLeavesTheCaretWhereTheUserPutIt) {
    sample(7, 8, 255);
    press(screen::VkLControl);
    const ListWithCaret rows[] = {
        {"at the start", "first\nsecond\n", 0},
        {"inside a line", "first\nsecond\n", 2},
        {"between two lines", "first\nsecond\n", 6},
        {"inside a typed last line", "first\nsecond", 9},
    };
    for (const ListWithCaret& row : rows) {
        setList(row);
        form->Timer2Timer();
        form->Timer2Timer();
        EXPECT_EQ(user::MemoCaret("Memo1"), row.caret) << row.what;
        EXPECT_EQ(user::MemoSelection("Memo1"), "") << row.what;
    }
    // Typing goes where the caret is, not after the new lines.
    user::SetMemoText("Memo1", "first\nsecond\n");
    user::SelectInMemo("Memo1", 6, 0);
    form->Timer2Timer();
    user::TypeInMemo("Memo1", "mine\n");
    EXPECT_EQ(memo(), "first\nmine\nsecond\nX-7:Y-8 : #FF0000\n");
}

TEST_F(Window, ACaretAtTheEndFollowsTheNewLines) {
    sample(7, 8, 255);
    press(screen::VkLControl);
    for (const char* text : {"", "first\n", "typed"}) {
        user::SetMemoText("Memo1", text);
        user::SelectInMemo("Memo1", static_cast<int>(std::string(text).size()), 0);
        form->Timer2Timer();
        form->Timer2Timer();
        EXPECT_EQ(user::MemoCaret("Memo1"), static_cast<int>(memo().size())) << text;
    }
    // Many more lines than the list shows: the newest is in view.
    form->Button1Click();
    constexpr int count = 30;
    for (int i = 0; i < count; ++i) {
        form->Timer2Timer();
    }
    const int first = user::MemoFirstVisibleLine("Memo1");
    EXPECT_GT(first, 0);
    EXPECT_LT(count - 1, first + user::MemoVisibleLineCount("Memo1"));
}

TEST_F(Window, AwayFromTheEndTheViewStaysWhereTheUserScrolledIt) {
    sample(7, 8, 255);
    press(screen::VkLControl);
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    struct Row {
        const char* what;
        int caret;
        int firstLine;
    };
    const Row rows[] = {
        {"caret and view at the start", 0, 0},
        {"caret at the start, view further down", 0, 10},
        {"caret and view in the middle", 7 * 20, 18},
    };
    for (const Row& row : rows) {
        user::SetMemoText("Memo1", text);
        user::SelectInMemo("Memo1", row.caret, 0);
        user::ScrollMemoTo("Memo1", row.firstLine);
        ASSERT_EQ(user::MemoFirstVisibleLine("Memo1"), row.firstLine) << row.what;
        for (int i = 0; i < 5; ++i) {
            form->Timer2Timer();
        }
        EXPECT_EQ(user::MemoFirstVisibleLine("Memo1"), row.firstLine) << row.what;
    }
}

// The RGB form of a white pixel far from the origin is wider than the list.
TEST_F(Window, TheListNeverScrollsSideways) {
    user::CheckRadio("RadioButton4");
    sample(1234, 1024, 0xFFFFFF);
    press(screen::VkLControl);
    const ListWithCaret rows[] = {
        {"empty", "", 0},
        {"a typed last line, caret at its end", "note", 4},
        {"a typed last line, caret at its start", "note", 0},
        {"caret inside a line", "first\nsecond\n", 8},
    };
    for (const ListWithCaret& row : rows) {
        setList(row);
        for (int i = 0; i < 3; ++i) {
            form->Timer2Timer();
        }
        EXPECT_EQ(user::MemoScrolledAcross("Memo1"), 0) << row.what;
    }
}

TEST_F(Window, UndoNeverTakesACapturedLine) {
    sample(7, 8, 255);
    const std::string line = "X-7:Y-8 : #FF0000\n";
    user::TypeInMemo("Memo1", "note\n");
    press(screen::VkLControl);
    form->Timer2Timer();
    form->Timer2Timer();
    for (int i = 0; i < 3; ++i) {
        user::UndoInMemo("Memo1");
    }
    EXPECT_EQ(memo(), "note\n" + line + line);
    // What the user types after the captures is theirs to undo.
    user::TypeInMemo("Memo1", "x");
    ASSERT_EQ(memo(), "note\n" + line + line + "x");
    user::UndoInMemo("Memo1");
    EXPECT_EQ(memo(), "note\n" + line + line);
}

TEST_F(Window, AHundredThousandCapturesKeepEveryLineInOrder) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine's EDIT control lays out its whole text again on every append: "
                    "100,000 appends take many minutes there";
#endif
    constexpr int count = 100000;
    Fake().pixel = [](int x, int) {
        return static_cast<TColor>(x & 0xFFFFFF);
    };
    press(screen::VkLControl);
    for (int i = 0; i < count; ++i) {
        Fake().pointer = {i, 7};
        form->Timer1Timer();
        form->Timer2Timer();
    }
    std::string text = memo();
    std::size_t at = 0;
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        std::string line = "X-" + std::to_string(i) + ":Y-7 : " + ColorHtmlText(i) + "\n";
        if (text.compare(at, line.size(), line) != 0 && ++wrong < 5) {
            ADD_FAILURE() << "line " << i << " is " << text.substr(at, line.size());
        }
        at += line.size();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(at, text.size());
    // The ticks after it still show every sample.
    sample(3, 4, 255);
    EXPECT_EQ(form->Label2->Caption(), "3");
    EXPECT_EQ(form->Edit6->Text(), "#FF0000");
    EXPECT_EQ(user::PaintedColour("Panel1"), 255);
}

} // namespace
