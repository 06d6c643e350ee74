// SPDX-License-Identifier: MIT
// What the program takes from the desktop portal's answers, given as GLib's text form of them:
// only values of the expected types and sizes, whatever else the portal sends.
#include "screen/answers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using screen::portal::MonitorsOf;
using screen::portal::ResponseOf;
using screen::portal::SessionHandleOf;

// unique_ptr calls this for a non-null pointer alone, so a Variant left null by a failed parse
// needs no check here.
struct Unref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, Unref>;

// Makes the owned value that a row's text describes. The parser is given no type, so the text must
// carry it: a bare 1 is an int32, hence uint32 before a code and @a{sv} before an empty
// dictionary. Text that does not parse is reported as a failure and gives null, and the test goes
// on with that.
Variant parsed(const std::string& text) {
    GError* error = nullptr;
    GVariant* value = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, &error);
    EXPECT_NE(value, nullptr) << text << ": " << (error ? error->message : "");
    if (error != nullptr) {
        g_error_free(error);
    }
    // GLib 2.74 parses into a floating value, later ones into a held one: take it either way.
    return Variant(value ? g_variant_take_ref(value) : nullptr);
}

struct HandleRow {
    const char* results;
    std::optional<std::string> handle;
};

// A handle is accepted as a plain string or as an object path, as long as the text is a
// well-formed path; the other rows must give nullopt.
TEST(SessionHandleOf, TakesOnlyAnObjectPath) {
    const HandleRow rows[] = {
        {"{'session_handle': <'/org/freedesktop/portal/desktop/session/1_7/horone'>}",
         "/org/freedesktop/portal/desktop/session/1_7/horone"},
        {"{'session_handle': <objectpath '/a/b'>}", "/a/b"},
        // A string that is no path would make every later call of the program malformed.
        {"{'session_handle': <'not a path'>}", std::nullopt},
        {"{'session_handle': <'/trailing/'>}", std::nullopt},
        {"{'session_handle': <''>}", std::nullopt},
        {"{'session_handle': <uint32 7>}", std::nullopt},
        {"{'session_handle': <['/a']>}", std::nullopt},
        {"@a{sv} {}", std::nullopt},
    };
    for (const HandleRow& row : rows) {
        // The temporary Variant lives to the end of this statement, so the borrowed pointer stays
        // valid during the call.
        EXPECT_EQ(SessionHandleOf(parsed(row.results).get()), row.handle) << row.results;
    }
}

TEST(ResponseOf, ReadsOnlyACodeAndResults) {
    Variant good = parsed("(uint32 1, {'streams': <uint32 3>})");
    std::optional<screen::portal::Response> response = ResponseOf(good.get());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, 1u);
    // Takes over the reference that the response holds on its results, so that it is released when
    // the test ends.
    Variant results(response->results);
    EXPECT_TRUE(g_variant_is_of_type(results.get(), G_VARIANT_TYPE_VARDICT));
    // Each text breaks the (ua{sv}) shape in one way: an int32 code, no results, values not
    // wrapped as variants, a third member, and a code outside a tuple.
    for (const char* text : {"(1, {'a': <1>})", "(uint32 0,)", "(uint32 0, {'a': 1})",
                             "(uint32 0, {'a': <1>}, 'more')", "uint32 0"}) {
        EXPECT_FALSE(ResponseOf(parsed(text).get())) << text;
    }
}

struct MonitorsRow {
    const char* name;
    std::string results;
    std::vector<screen::cast::Monitor> monitors; // none: refused, with a reason
};

// Streams numbered from 40, in a row from left to right: a count of 2 gives node 40 at x 0 and
// node 41 at x 1280. The count must be at least 1, since an empty [] has no element type that the
// parser could infer.
std::string streamsOf(int count) {
    std::string text = "{'streams': <[";
    for (int i = 0; i < count; ++i) {
        text += (i ? ", " : "") + std::string("(uint32 ") + std::to_string(40 + i) +
                ", {'position': <(" + std::to_string(1280 * i) + ", 0)>, 'size': <(1280, 1024)>})";
    }
    return text + "]>}";
}

// The monitors expected from streamsOf(count); the node numbers, the step of 1280 and the size
// must stay the same in both.
std::vector<screen::cast::Monitor> sideBySide(int count) {
    std::vector<screen::cast::Monitor> monitors;
    for (int i = 0; i < count; ++i) {
        monitors.push_back({static_cast<std::uint32_t>(40 + i), 1280 * i, 0, 1280, 1024});
    }
    return monitors;
}

TEST(MonitorsOf, KeepsTheMonitorsThatADesktopCanHave) {
    // Two kinds of refusal meet here. A stream with a bad size or place is dropped alone: 16384
    // passes, 16385 does not, and node 5 is kept though the four before it go. Too many streams
    // refuse the whole list: 16 are kept, 17 give none.
    const MonitorsRow rows[] = {
        {"two monitors",
         "{'streams': <[(uint32 40, {'position': <(0, 0)>, 'size': <(1280, 1024)>}), "
         "(uint32 41, {'position': <(1280, -200)>, 'size': <(800, 600)>})]>}",
         {{40, 0, 0, 1280, 1024}, {41, 1280, -200, 800, 600}}},
        {"no position: the layout's origin",
         "{'streams': <[(uint32 9, {'size': <(640, 480)>})]>}",
         {{9, 0, 0, 640, 480}}},
        {"sixteen streams", streamsOf(16), sideBySide(16)},
        {"a stream without a size is left out",
         "{'streams': <[(uint32 1, {'position': <(0, 0)>}), (uint32 2, {'size': <(10, 10)>})]>}",
         {{2, 0, 0, 10, 10}}},
        {"sizes of another type, too large or none are left out",
         "{'streams': <[(uint32 1, {'size': <(uint32 10, uint32 10)>}), "
         "(uint32 2, {'size': <(16385, 10)>}), (uint32 3, {'size': <(0, 10)>}), "
         "(uint32 4, {'size': <(-5, 10)>}), (uint32 5, {'size': <(16384, 16384)>})]>}",
         {{5, 0, 0, 16384, 16384}}},
        {"places too far away are left out",
         "{'streams': <[(uint32 1, {'position': <(2147483647, 0)>, 'size': <(10, 10)>}), "
         "(uint32 2, {'position': <(0, -2147483648)>, 'size': <(10, 10)>})]>}",
         {}},
        {"seventeen streams", streamsOf(17), {}},
        {"ten thousand streams", streamsOf(10000), {}},
        {"no streams", "@a{sv} {}", {}},
        {"streams of another type", "{'streams': <[(uint32 1, 'size')]>}", {}},
        {"an empty list", "{'streams': <@a(ua{sv}) []>}", {}},
    };
    for (const MonitorsRow& row : rows) {
        std::string why;
        std::vector<screen::cast::Monitor> monitors = MonitorsOf(parsed(row.results).get(), &why);
        const std::vector<screen::cast::Monitor>& expected = row.monitors;
        // Stops the test on a mismatch, because the loop below indexes both lists by one counter.
        ASSERT_EQ(monitors.size(), expected.size()) << row.name;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            EXPECT_EQ(monitors[i].node, expected[i].node) << row.name;
            EXPECT_EQ(monitors[i].x, expected[i].x) << row.name;
            EXPECT_EQ(monitors[i].y, expected[i].y) << row.name;
            EXPECT_EQ(monitors[i].width, expected[i].width) << row.name;
            EXPECT_EQ(monitors[i].height, expected[i].height) << row.name;
        }
        // A reason is due exactly when no monitor is left. Where some streams are dropped and one
        // remains, it must stay empty.
        EXPECT_EQ(why.empty(), !expected.empty()) << row.name << ": " << why;
    }
}

TEST(MonitorsOf, SaysHowManyStreamsItRefused) {
    std::string why;
    EXPECT_TRUE(MonitorsOf(parsed(streamsOf(10000)).get(), &why).empty());
    EXPECT_NE(why.find("10000"), std::string::npos) << why;
}

} // namespace
