// SPDX-License-Identifier: MIT
// The server's tools read their command lines through the shared flag table: help, a refusal and
// its exit status, as an operator sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/net/ChildProcess.h"

using nettest::ChildProcess;

namespace {

struct Case {
    const char* what;
    std::vector<std::string> argv;
    int exit;
    std::string out;  // text the standard output holds
    std::string err;  // and the standard error
};

TEST(ToolCommandLine, HelpAndRefusalsAnswerAtOnce) {
#if !defined(PLONKWICH_ATTACK_PROGRAM) || !defined(PLONKWICH_GAMES_ATTACK_PROGRAM) || \
    !defined(PLONKWICH_LOAD_PROGRAM) || !defined(PLONKWICH_PROBE_PROGRAM)
    GTEST_SKIP() << "built without the server's tools";
#else
    const std::string attack = PLONKWICH_ATTACK_PROGRAM, games = PLONKWICH_GAMES_ATTACK_PROGRAM,
                      load = PLONKWICH_LOAD_PROGRAM, probe = PLONKWICH_PROBE_PROGRAM;
    const std::vector<Case> cases = {
        {"attack: help",
         {attack, "--help"},
         0,
         "  --rate R             slow-reader: events/s per sender (290); slot-hog: "
         "connections/s (1000);\n                       connect-flood",
         ""},
        {"attack: help ends the reading",
         {attack, "--help", "--bogus"},
         0,
         "usage: plonkwich-room-attack",
         ""},
        {"attack: an unknown flag",
         {attack, "--bogus"},
         2,
         "",
         "plonkwich-room-attack: bad argument --bogus\nusage:"},
        {"attack: a missing value", {attack, "--seconds"}, 2, "", "bad argument --seconds\n"},
        {"attack: a bad value", {attack, "--addresses", "60001"}, 2, "", "bad argument --addresses\n"},
        {"attack: no kind", {attack, "--seconds", "1"}, 2, "", "--attack is one of"},
        {"games attack: a kind it does not know",
         {games, "--attack", "slow-head,nope"},
         2,
         "",
         "plonkwich-games-attack: bad argument --attack\n"},
        {"games attack: help's last line", {games, "--help"}, 0, "are timed from 127.0.1.x meanwhile.\n", ""},
        {"load: a long flag's help goes below it",
         {load, "--help"},
         0,
         "  --server HOST:PORT[,HOST:PORT...]\n                       the server to load",
         ""},
        {"load: a flag told with others",
         {load, "--attack-rate", "x"},
         2,
         "",
         "plonkwich-room-load: bad argument --attack-rate\n"},
        {"load: a switch takes no value", {load, "--sleep", "5"}, 2, "", "bad argument 5\n"},
        {"probe: a flag's own refusal",
         {probe, "--mode", "friend"},
         2,
         "",
         "plonkwich-room-probe: --mode friend needs a CODE\n"},
        {"probe: an unknown argument",
         {probe, "extra"},
         2,
         "",
         "plonkwich-room-probe: unknown argument extra\n"},
        {"probe: what is needed", {probe, "--role", "a"}, 2, "", "--server, --mode and --role are needed"},
        {"probe: a long left column", {probe, "--help"}, 0, "  --forge guest|host CODE  instead:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildProcess child(c.argv);
        ASSERT_TRUE(child.started());
        const auto status = child.WaitExit(30'000);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.exit);
        EXPECT_NE(child.out.find(c.out), std::string::npos) << child.out;
        EXPECT_NE(child.err.find(c.err), std::string::npos) << child.err;
        if (c.out.empty()) {
            EXPECT_EQ(child.out, "");
        }
    }
#endif
}

}  // namespace
