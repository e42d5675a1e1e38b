// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/flags/FlagTable.h"

using flags::FlagTable;
using flags::FlagValues;
using Kind = FlagTable::Error::Kind;

namespace {

// A table of each kind of flag, read into plain fields.
struct Parsed {
    int n = -1;
    bool on = false;
    std::string first, second;
    FlagTable table;

    Parsed() {
        table.Stop("--help", "this text").Alias("-h");
        table.Value("--n", "N", "a number from 0 to 9", FlagTable::Number(n, 0, 9));
        table.Switch("--on", "a switch", [this] { on = true; });
        table.Values("--pair", "A B", "two values; A is not x", [this](FlagValues& v) {
            const std::string* a = v.Next();
            const std::string* b = a ? v.Next() : nullptr;
            if (!a || !b) return false;
            if (*a == "x") return v.Refuse("--pair: A is not x");
            first = *a;
            second = *b;
            return true;
        });
        table.Value("--name", "TEXT", "", FlagTable::Text(first));
        table.Note("--n N, --on", "told together");
    }
};

TEST(FlagTableTest, EachRefusalNamesTheArgumentAndWhy) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::optional<Kind> kind;  // none: the parse succeeds
        std::string flag, value, message;
        int n = -1;
        bool on = false;
        bool stopped = false;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt, "", "", "", -1},
        {"a value", {"--n", "5"}, std::nullopt, "", "", "", 5},
        {"a switch and a value", {"--on", "--n", "0"}, std::nullopt, "", "", "", 0, true},
        {"an unknown flag", {"--bogus"}, Kind::Unknown, "--bogus", "", "unknown option --bogus"},
        {"a bare word", {"word"}, Kind::Unknown, "word", "", "unknown option word"},
        {"an empty argument matches no note", {""}, Kind::Unknown, "", "", "unknown option "},
        {"a value missing at the end", {"--n"}, Kind::MissingValue, "--n", "", "--n needs a value"},
        {"a value that is no number", {"--n", "x"}, Kind::BadValue, "--n", "x", "bad value for --n: x"},
        {"a number out of range", {"--n", "10"}, Kind::BadValue, "--n", "10", "bad value for --n: 10"},
        {"a sign is no number", {"--n", "+5"}, Kind::BadValue, "--n", "+5", "bad value for --n: +5"},
        {"a flag is taken as a value",
         {"--n", "--on"},
         Kind::BadValue,
         "--n",
         "--on",
         "bad value for --n: --on"},
        {"an empty text", {"--name", ""}, Kind::BadValue, "--name", "", "bad value for --name: "},
        {"what came before a failure is kept",
         {"--n", "3", "--on", "--bogus"},
         Kind::Unknown,
         "--bogus",
         "",
         "unknown option --bogus",
         3,
         true},
        {"the second of two values missing",
         {"--pair", "a"},
         Kind::MissingValue,
         "--pair",
         "",
         "--pair needs a value"},
        {"a flag's own refusal", {"--pair", "x", "y"}, Kind::Refused, "--pair", "", "--pair: A is not x"},
        {"help ends the parse", {"--help", "--bogus"}, std::nullopt, "", "", "", -1, false, true},
        {"by its second name too", {"-h"}, std::nullopt, "", "", "", -1, false, true},
        {"a refusal before help wins",
         {"--bogus", "--help"},
         Kind::Unknown,
         "--bogus",
         "",
         "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed p;
        const auto r = p.table.Parse(c.args);
        ASSERT_EQ(r.error.has_value(), c.kind.has_value());
        if (c.kind) {
            EXPECT_EQ(r.error->kind, *c.kind);
            EXPECT_EQ(r.error->flag, c.flag);
            EXPECT_EQ(r.error->value, c.value);
            EXPECT_EQ(r.error->Message(), c.message);
        }
        EXPECT_EQ(r.stoppedAt != nullptr, c.stopped);
        if (r.stoppedAt) {
            EXPECT_EQ(r.stoppedAt->name, "--help");
        }
        EXPECT_EQ(p.n, c.n);
        EXPECT_EQ(p.on, c.on);
    }
}

TEST(FlagTableTest, ExtractTakesItsFlagsAndLeavesTheRestInOrder) {
    Parsed p;
    std::vector<std::string> args = {"--port", "1", "--n", "4", "--help", "--on", "--other", "x"};
    const auto r = p.table.Extract(args);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(p.n, 4);
    EXPECT_TRUE(p.on);
    // Help belongs to whoever reads the rest.
    EXPECT_EQ(args, (std::vector<std::string>{"--port", "1", "--help", "--other", "x"}));

    Parsed bad;
    std::vector<std::string> failing = {"--other", "--n", "12", "--on"};
    const auto refused = bad.table.Extract(failing);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->Message(), "bad value for --n: 12");
    EXPECT_EQ(failing, (std::vector<std::string>{"--other", "--n", "12", "--on"})) << "left as it was";
}

TEST(FlagTableTest, HelpListsTheToldFlagsInTheirColumn) {
    FlagTable t;
    t.Value("--port", "P", "the port", FlagTable::Apply{});
    t.Value("--very-long-flag-name", "VALUE", "goes below\nand on", FlagTable::Apply{});
    t.Value("--hidden", "N", "", FlagTable::Apply{});
    t.Switch("--quiet", "fewer lines", [] {});
    t.Note("--a, --b", "both");
    t.Values("--mode", "M", "shown its own way", FlagTable::Reader{}).ShownAs("--mode random|friend");
    EXPECT_EQ(t.Help({.column = 12}),
              "  --port P   the port\n"
              "  --very-long-flag-name VALUE\n"
              "             goes below\n"
              "             and on\n"
              "  --quiet    fewer lines\n"
              "  --a, --b   both\n"
              "  --mode random|friend\n"
              "             shown its own way\n");
    EXPECT_EQ(t.Help({.column = 12, .wrapLong = false}),
              "  --port P   the port\n"
              "  --very-long-flag-name VALUE  goes below\n"
              "             and on\n"
              "  --quiet    fewer lines\n"
              "  --a, --b   both\n"
              "  --mode random|friend  shown its own way\n");
}

}  // namespace
