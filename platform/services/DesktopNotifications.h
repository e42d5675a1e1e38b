// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/NotificationScheduler.h"

namespace services {

// Reminders on the desktop. The one pending reminder is kept in a file in the data directory, so
// it outlives the game. It is handed to the user's service manager as a transient timer of
// systemd's user instance (systemd-run --user, started with an argument vector, never a shell),
// which runs notify-send when it is due, whether the game runs or not. Where no such timer can be
// made, the schedule is still kept, the game logs that once, and a running game shows a due
// reminder itself through libnotify.
//
// The programs run on a worker thread of this object, one after another, so no call waits on them.
class DesktopNotifications final : public NotificationScheduler {
public:
    using Clock = std::chrono::system_clock;
    struct Options {
        std::filesystem::path dataDir;
        std::string unitName = "plonkwich-reminder";
        std::string systemdRun = "systemd-run";
        std::string systemctl = "systemctl";
        std::string notifySend = "notify-send";
        bool showInProcess = true;  // through libnotify when a reminder falls due while the game runs
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
    };
    static constexpr const char* FILE_NAME = "reminder.json";

    explicit DesktopNotifications(Options options);
    ~DesktopNotifications() override;

    void RegisterChannel(const Channel& channel) override;
    void CancelAll() override;
    int Schedule(const Notification& notification) override;
    void Poll() override;

    const std::optional<Notification>& pending() const { return pending_; }
    // Waits until the programs asked for so far have run (for tests and the end of a run).
    void Drain();
    // True once the service manager has taken the latest reminder.
    bool timerScheduled() const { return timerOk_.load(); }

    // The argument vector that hands `n` to systemd's user instance (`now` to make it relative).
    static std::vector<std::string> TimerCommand(const Options& options, const Notification& n, Clock::time_point now,
                                                 const std::string& notifySendPath);
    // `program` if it has a slash, else its first match in PATH; empty when none is executable.
    static std::string FindProgram(const std::string& program);

private:
    struct Command {
        std::vector<std::string> argv;
        bool isTimer = false;
        std::uint64_t generation = 0;
    };
    void Persist();
    void Run(Command command);
    void Worker();
    bool ShowNow(const Notification& n);
    void CloseShown();

    Options options_;
    std::optional<Notification> pending_;
    std::vector<Channel> channels_;
    int nextId_ = 1;
    bool loggedNoTimer_ = false;
    bool loggedNoLibnotify_ = false;
    void* shown_ = nullptr;  // the NotifyNotification this game last showed, closed by CancelAll
    std::atomic<std::uint64_t> generation_{0};
    bool persistedTimer_ = false;
    std::atomic<bool> timerOk_{false};
    std::atomic<bool> timerFailed_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Command> commands_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace services
