// SPDX-License-Identifier: MIT
#include "app/ReplayLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/Log.h"

extern char** environ;

ReplayLauncher::~ReplayLauncher() {
    Reap();
}

void ReplayLauncher::Reap() {
    std::erase_if(children_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool ReplayLauncher::Launch(const std::string& file) {
    Reap();
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
        engine::Log::Error("replay: there is no replay to watch");
        return false;
    }
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (self.empty()) return false;
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--replay"), const_cast<char*>(file.c_str()),
                    nullptr};
    pid_t pid = 0;
    if (int e = ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ); e != 0) {
        engine::Log::Error("replay: could not open a window for " + file + ": " + std::strerror(e));
        return false;
    }
    children_.push_back(pid);
    engine::Log::Info("replay: watching " + file);
    return true;
}
