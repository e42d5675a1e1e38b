// SPDX-License-Identifier: MIT
// A desktop of its own for a test: Xvfb on a free display with openbox managing its windows, so
// the game's real window gets a title bar and borders as on a player's desktop. Both are stopped
// at the end. available() is false where either program is missing (the test skips).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class DesktopSession {
public:
    DesktopSession() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // Xvfb picks a free display and writes its number to the pipe once it takes clients.
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten",
                       "tcp"},
                      {});
        ::close(fds[1]);
        std::string number;
        char c;
        while (xvfb_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        // openbox runs its start-up command once it manages the screen.
        ready_ = std::filesystem::temp_directory_path() / ("plonkwich-wm-" + std::to_string(::getpid()) + number);
        std::filesystem::remove(ready_);
        wm_ = Spawn({"openbox", "--startup", "touch " + ready_.string()}, {"DISPLAY=" + display_});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (wm_ > 0 && !std::filesystem::exists(ready_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        available_ = std::filesystem::exists(ready_);
    }
    ~DesktopSession() {
        for (pid_t pid : {wm_, xvfb_})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        std::error_code ignored;
        std::filesystem::remove(ready_, ignored);
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool available() const { return available_; }
    const std::string& display() const { return display_; }

    // Runs a program on this desktop and waits for it; its exit status, -1 if it did not run.
    // The desktop's own libraries (D-Bus, X) keep what they allocate until the process ends, so
    // a sanitizer build is not asked to count that as a leak of ours.
    int Run(const std::vector<std::string>& argv) const {
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        pid_t pid = Spawn(argv, {"DISPLAY=" + display_, "ASAN_OPTIONS=" + options});
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Starts `argv` (looked up on PATH) with `extra` added to the environment, output discarded.
    static pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra) {
        // `extra` replaces what the environment has under the same names.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            bool replaced = false;
            for (const auto& x : extra) replaced = replaced || entry.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
            if (!replaced) env.push_back(std::move(entry));
        }
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    pid_t xvfb_ = -1, wm_ = -1;
    std::string display_;
    std::filesystem::path ready_;
    bool available_ = false;
};
