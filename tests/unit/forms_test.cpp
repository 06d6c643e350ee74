// SPDX-License-Identifier: MIT
// A form class against a definition that doesn't fit it: components it needs missing or of
// another class, handlers it lacks; and the program's stop on such a definition.
#include "vcl/forms.h"

#include "user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test hands this form its own definition text. The constructor lets a misfit's exception
// out, so a refused definition leaves no form behind.
class SmallForm : public TForm {
public:
    explicit SmallForm(const std::string& definition) {
        // The first table ties component names to fields, whose pointer types set the class each
        // component must have; the second names the handlers a definition may use. The file and
        // class names given here come back in the error messages.
        Load(definition, "small.dfm", "TSmallForm", {{"Label1", Label1}, {"Timer1", Timer1}},
             {{"FormCreate",
               [this] {
                   ++created;
               }},
              {"Timer1Timer", [] {
               }}});
    }
    // Initialised before the constructor's body runs, so the null doesn't overwrite what Load
    // binds.
    TLabel* Label1 = nullptr;
    TTimer* Timer1 = nullptr;
    // A count, not a flag, so that a second run of OnCreate would show.
    int created = 0;
};

const char* const fits = "object SmallForm: TSmallForm\n"
                         "  OnCreate = FormCreate\n"
                         "  object Label1: TLabel\n"
                         "    Caption = 'hello'\n"
                         "  end\n"
                         "  object Timer1: TTimer\n"
                         "    Enabled = False\n"
                         "    OnTimer = Timer1Timer\n"
                         "  end\n"
                         "end\n";

TEST(FormLoad, BindsFieldsAndRunsOnCreateOnce) {
    SmallForm form(fits);
    // ASSERT, since the lines below dereference both pointers.
    ASSERT_NE(form.Label1, nullptr);
    ASSERT_NE(form.Timer1, nullptr);
    EXPECT_EQ(form.Label1->Caption(), "hello");
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(form.created, 1);
}

// Left and Top place the window's frame unless the form is centred on the desktop.
TEST(FormLoad, AFormPlacedAsDesignedShowsWhereItsDefinitionSays) {
    // Names no handlers: a definition may leave the class's handlers unused, though not its
    // components.
    SmallForm form("object SmallForm: TSmallForm\n"
                   "  Left = 40\n"
                   "  Top = 30\n"
                   "  ClientWidth = 100\n"
                   "  ClientHeight = 80\n"
                   "  Position = poDesigned\n"
                   "  object Label1: TLabel\n"
                   "  end\n"
                   "  object Timer1: TTimer\n"
                   "  end\n"
                   "end\n");
    form.Show();
    const user::Rect frame = user::ShownFormFrame();
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
}

struct MisfitRow {
    const char* what;
    const char* text;
    const char* message;
};

TEST(FormLoad, RefusesADefinitionThatDoesNotFitTheClass) {
    const MisfitRow rows[] = {
        {"missing component", "object SmallForm: TSmallForm\n  object Label1: TLabel\n  end\nend\n",
         "small.dfm:1: TSmallForm needs Timer1 (TTimer), which the definition lacks"},
        {"other class",
         "object SmallForm: TSmallForm\n  object Label1: TEdit\n  end\n"
         "  object Timer1: TTimer\n  end\nend\n",
         "small.dfm:2: Label1 is a TEdit, but TSmallForm needs a TLabel"},
        {"unknown handler",
         "object SmallForm: TSmallForm\n  object Label1: TLabel\n  end\n"
         "  object Timer1: TTimer\n    OnTimer = Timer9Timer\n  end\nend\n",
         "small.dfm:5: TSmallForm has no handler Timer9Timer"},
        {"handler on the form", "object SmallForm: TSmallForm\n  OnCreate = Nope\nend\n",
         "small.dfm:2: TSmallForm has no handler Nope"},
    };
    for (const MisfitRow& row : rows) {
        try {
            SmallForm form(row.text);
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << row.what;
        } catch (const vcl::FormDefinitionError& error) {
            EXPECT_STREQ(error.what(), row.message) << row.what;
        }
    }
}

TEST(FormLoadDeathTest, TheProgramStopsWithTheMessageAndAFailure) {
    // This style runs the test binary anew for the child process instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern's closing $ demands that nothing follows the message on stderr.
    EXPECT_EXIT(
        {
            struct Broken : SmallForm {
                // CreateForm gets only a pointer, so the bad text has to come from a constructor
                // without arguments.
                Broken() : SmallForm("object SmallForm: TSmallForm\n  Left = x1\nend\n") {}
            };
            Broken* broken = nullptr;
            Application->CreateForm(broken);
        },
        testing::ExitedWithCode(1), "small.dfm:2: Left: a number was expected\n$");
}

} // namespace
