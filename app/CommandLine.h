// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the player or a script asked for on the command line.
struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<int64_t> frames;  // stop after this many frames
    uint32_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    bool autoplay = false;
    bool summary = false;
    std::optional<int64_t> games;       // stop after this many finished games
    std::string screenshot;             // PNG of the last frame
    int width = 540, height = 960;      // window or headless picture size
    bool sizeGiven = false;             // else the window takes its remembered size
    int fps = 0;                        // frames a second asked for; 0: the display's refresh
                                        // (headless: as fast as it goes)
    std::optional<std::string> server;  // HOST:PORT (or https://HOST:PORT) of the room and games services
    std::optional<std::string> gamesUrl;  // the games service's own base URL, overriding --server's
    // The bot plays versus: "random", or "friend" with the code to type.
    std::string versus;
    std::string versusCode;
    std::string replay;                 // a replay to watch (headless with --summary: its line)
    bool verify = false;                // the games service's verifier worker
    std::string open;                   // "ranks" or "awards": that screen, at the end, for the screenshot

    // Parses argv; on a bad flag or value returns nullopt and fills `error` with a message
    // meant for the user.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args,
                                            std::string* error = nullptr);
    static std::string Usage();
};
