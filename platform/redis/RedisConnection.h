// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/redis/RedisReply.h"
#include "platform/redis/RedisScript.h"

struct redisContext;

namespace redis {

// One synchronous connection to Redis, with short timeouts so a Redis that went away costs its
// caller milliseconds, not a stall. It reconnects by itself, with back-off, on the next command
// after a failure; losing Redis and getting it back (its first real answer, not a connect that
// the kernel accepted for a Redis that is stopped) are logged one line each. A command that timed
// out is never sent again: only one that found an idle connection closed (Redis restarted) is
// tried once more on a new connection. Not thread-safe.
class RedisConnection {
public:
    using Clock = std::chrono::steady_clock;
    struct Settings {
        std::string host = "127.0.0.1";
        std::uint16_t port = 6379;
        std::string purpose = "redis";  // names the user in the log lines
        int connectTimeoutMs = 200;
        int commandTimeoutMs = 500;
        int firstRetryMs = 250;
        int maxRetryMs = 5'000;
        bool logFaults = true;  // false: the owner says when Redis is lost and back
    };

    explicit RedisConnection(Settings settings);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // Connects when not connected and the back-off allows it; true when connected.
    bool Ensure();
    bool up() const { return context_ != nullptr; }
    // Counts up on every new connection (a caller re-fills what a restarted Redis lost).
    unsigned generation() const { return generation_; }

    RedisReply Command(const std::vector<std::string>& args);
    // Sends all the commands at once and reads their answers in order: one round trip.
    std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);
    RedisReply Eval(RedisScript& script, const std::vector<std::string>& args);
    std::vector<RedisReply> EvalMany(RedisScript& script,
                                     const std::vector<std::vector<std::string>>& argLists);

    // When the back-off next lets a connection be tried.
    Clock::time_point nextAttempt() const { return nextAttempt_; }
    // Why the last command failed ("" after a success).
    const std::string& lastFailure() const { return lastFailure_; }

    // Commands sent since the start, for measurements.
    std::int64_t commandsSent() const { return commandsSent_; }
    const Settings& settings() const { return settings_; }

private:
    void Lose(const std::string& why);
    std::vector<RedisReply> Send(const std::vector<std::vector<std::string>>& commands);
    bool Load(RedisScript& script);
    std::vector<std::string> EvalArgs(const RedisScript& script, const std::vector<std::string>& args) const;

    Settings settings_;
    redisContext* context_ = nullptr;
    unsigned generation_ = 0;
    bool reportedDown_ = false;
    bool answeredSinceConnect_ = false;
    bool lastLossWasClose_ = false;  // the connection was closed under us, not timed out
    std::string lastFailure_;
    Clock::time_point nextAttempt_{};
    int retryMs_ = 0;
    std::int64_t commandsSent_ = 0;
};

}  // namespace redis
