// SPDX-License-Identifier: MIT
// The game as it stands now, copied into a child process that plays blocks of its frames on
// request. Two states of the game that cannot exist at once in one process (a single-player
// game and a versus match) can then be timed in turn, block against block, on one core: this
// machine's slow and fast spells, which last seconds and change a frame's cost by half, fall on
// both alike instead of on whichever was measured first.
#pragma once

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "testsupport/HeadlessGame.h"

namespace benchgame {

using namespace testsupport;

class ForkedGame {
public:
    // Call from the main thread while no other thread of the process holds a lock the game's
    // frame may take (the child has only this thread).
    explicit ForkedGame(HeadlessGame& game) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("no pipe for the copy");
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("the copy could not be made");
        if (pid_ == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            Serve(game, toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        out_ = toChild[1];
        in_ = fromChild[0];
    }
    ForkedGame(const ForkedGame&) = delete;
    ForkedGame& operator=(const ForkedGame&) = delete;
    ~ForkedGame() {
        const Request quit{Request::Quit, 0};
        (void)!write(out_, &quit, sizeof quit);
        close(out_);
        close(in_);
        waitpid(pid_, nullptr, 0);
    }

    // The copy runs on `cpu` only from now on.
    void PinTo(int cpu) { Ask({Request::Pin, cpu}); }
    // Plays `frames` frames of the copy, as HeadlessGame::FramesTimed or FramesPaced; the seconds
    // their work took there.
    double TimeFrames(int frames) { return Ask({Request::Frames, frames}); }
    double TimeFramesPaced(int frames) { return Ask({Request::PacedFrames, frames}); }

    // The calling thread on `cpu` only; false if the system refused.
    static bool PinThisThread(int cpu) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }

private:
    struct Request {
        enum Kind : std::int32_t { Quit, Pin, Frames, PacedFrames } kind;
        std::int32_t value;
    };

    double Ask(Request request) {
        double seconds = 0;
        if (write(out_, &request, sizeof request) != sizeof request ||
            read(in_, &seconds, sizeof seconds) != sizeof seconds)
            throw std::runtime_error("the copy of the game stopped answering");
        return seconds;
    }

    [[noreturn]] static void Serve(HeadlessGame& game, int in, int out) {
        Request request{};
        // Quit, or the parent gone, ends the copy; nothing of the parent's (its data directory,
        // its server) is torn down from here.
        while (read(in, &request, sizeof request) == sizeof request && request.kind != Request::Quit) {
            double seconds = 0;
            if (request.kind == Request::Pin) {
                PinThisThread(request.value);
            } else {
                seconds = request.kind == Request::PacedFrames ? game.FramesPaced(request.value)
                                                               : game.FramesTimed(request.value);
            }
            if (write(out, &seconds, sizeof seconds) != sizeof seconds) break;
        }
        _exit(0);
    }

    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
};

}  // namespace benchgame
