// SPDX-License-Identifier: MIT
#pragma once

// A program of the build run as a child process, its stdout and stderr read back through pipes.
// Every wait is bounded; a child still running when its handle goes is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace nettest {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]), ::close(out[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]), ::close(err[1]);
        _out = out[0], _err = err[0];
    }
    ~ChildProcess() {
        if (_pid > 0 && !_exit) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
        if (_err >= 0) ::close(_err);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }

    // Reads until a line of stderr satisfies `match`; returns it, or nothing if none did in time.
    std::optional<std::string> WaitForErrorLine(const std::function<bool(const std::string&)>& match,
                                                int maxMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(maxMs);
        std::size_t scanned = 0;
        for (;;) {
            for (std::size_t nl; (nl = err.find('\n', scanned)) != std::string::npos; scanned = nl + 1) {
                std::string line = err.substr(scanned, nl - scanned);
                if (match(line)) return line;
            }
            if (Clock::now() > until || !ReadSome(10)) return std::nullopt;
        }
    }

    // The exit status once the child has exited (all its output read), or nothing if it had not
    // within `maxMs`; it is then killed.
    std::optional<int> WaitExit(int maxMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(maxMs);
        while (!_exit && _pid > 0) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Clock::now() > until) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, nullptr, 0);
                _exit = -1;
                return std::nullopt;
            }
            ReadSome(10);
        }
        while (ReadSome(0)) {
        }
        return _exit;
    }

    void Signal(int signal) {
        if (_pid > 0 && !_exit) ::kill(_pid, signal);
    }

    std::string out, err;  // everything read so far

private:
    using Clock = std::chrono::steady_clock;

    // Waits up to `ms` for output and appends what came; false once both pipes are at their end.
    bool ReadSome(int ms) {
        pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
        if (_out < 0 && _err < 0) return false;
        if (::poll(fds, 2, ms) <= 0) return true;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            int& fd = i == 0 ? _out : _err;
            if (n > 0)
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            else {
                ::close(fd);
                fd = -1;
            }
        }
        return _out >= 0 || _err >= 0;
    }

    pid_t _pid = -1;
    int _out = -1, _err = -1;
    std::optional<int> _exit;
};

}  // namespace nettest
