// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// How a match ended on this device, announced once per match when its end screens start.
struct VersusMatchResult {
    bool friendMatch = false;
    int rounds = 0;            // rounds decided
    std::string you;           // "WINNER!" or "LOSER!" on the local half; empty when nobody can tell
    std::string opponent;      // the same on the opponent's half
    bool disconnected = false; // the opponent left (or broke the rules, or we lost the connection)
    bool connectionLost = false; // it was this device's own connection that went
    int winStreak = 0;         // the profile's streak after this match
};
