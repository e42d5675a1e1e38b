// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Opens a replay in a window of its own: this program again, as `plonkwich --replay FILE`, so the
// watched game has its own window at the replay's size and its own temporary profile, and the
// running game goes on untouched. Children that have ended are reaped on the next launch and when
// the launcher goes.
class ReplayLauncher {
public:
    ~ReplayLauncher();
    bool Launch(const std::string& file);

private:
    void Reap();
    std::vector<int> children_;
};
