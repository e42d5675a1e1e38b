// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// Plays score reports' replays in a pool of worker processes: the game's own binary run as
// `PROGRAM --verify`, so a replay is played by exactly the simulation that made it (its code,
// content and compiler), with rendering off. Each worker is started with limits on its CPU time
// (RLIMIT_CPU) and address space (RLIMIT_AS), in a network namespace of its own when the system
// allows one (no network at all), its other descriptors closed; a replay that takes longer than
// the wall-time limit gets its worker killed. A worker that dies is replaced and its replay
// played again once by the new one. Thread-safe: each call takes a free worker, waiting for one.
//
// Protocol: the worker writes {"simulation","release"} on a line at start; each request is a
// 4-byte little-endian length and the replay's bytes; each answer one JSON line.
class ReplayVerifier {
public:
    struct Settings {
        std::string program;
        int workers = 2;
        int cpuSeconds = 600;
        int memoryMb = 1024;
        double wallSeconds = 20;
        int jobsPerWorker = 2000;
    };
    struct Verdict {
        enum class Kind { Played, Unplayable, Failed } kind = Kind::Failed;
        std::string reason;  // Unplayable and Failed
        std::int64_t score = 0;
        std::int64_t height = 0;
        bool continued = false;
        std::vector<std::string> achievements;
    };

    ReplayVerifier() = default;
    ~ReplayVerifier();
    ReplayVerifier(const ReplayVerifier&) = delete;
    ReplayVerifier& operator=(const ReplayVerifier&) = delete;

    // The game's binary for a program started from `self` (the running executable): itself if it
    // is the game, else "plonkwich" beside it or in the build tree's app/; empty if none is found.
    static std::string FindProgram(const std::string& self = {});

    // Starts the workers and learns their simulation; false (with the reason) when none starts.
    bool Start(const Settings& settings, std::string* error = nullptr);
    void Stop();
    bool running() const;

    // The simulation the workers play (32 hex digits) and its release.
    std::string simulation() const;
    std::uint32_t release() const;

    // Plays the replay; blocks until a worker answers (bounded by the wall-time limit).
    Verdict Verify(const std::string& replay);

    // Workers started since Start, the first ones included.
    int started() const;
    // The process ids of the workers now (for tests that kill one).
    std::vector<int> pids() const;
    // Whether the workers have their own network namespace (no network).
    bool isolatedNetwork() const { return isolatedNetwork_; }

private:
    struct Worker {
        int pid = -1;
        int in = -1;   // we write requests
        int out = -1;  // we read answers
        int jobs = 0;
        bool busy = false;
        std::string buffer;
    };
    bool Spawn(Worker& w, std::string* error);
    void Kill(Worker& w);
    // A line, or nothing: `closed` tells a worker that went away from one that took too long.
    std::optional<std::string> ReadLine(Worker& w, double seconds, bool* closed = nullptr);
    std::optional<Verdict> Ask(Worker& w, const std::string& replay, bool* died);

    Settings settings_;
    mutable std::mutex lock_;
    std::condition_variable free_;
    std::vector<Worker> workers_;
    std::string simulation_;
    std::uint32_t release_ = 0;
    int started_ = 0;
    bool running_ = false;
    bool isolatedNetwork_ = false;
};

}  // namespace services
