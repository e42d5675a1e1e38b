// SPDX-License-Identifier: MIT
#pragma once

// `plonkwich --verify`: the games service's verifier worker. Says which simulation it plays, then
// plays each replay it is sent (headless, rendering off, a temporary profile) and answers what the
// game gave: score, height, whether it continued, and the achievements the game grants at its end.
// The scene stays loaded between replays (a warm worker); a replay of another window size opens it
// again at that size, as the round's layout depends on it. See services::ReplayVerifier.
class VerifierWorker {
public:
    int Run();
};
