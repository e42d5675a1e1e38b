// SPDX-License-Identifier: MIT
#include "platform/redis/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cerrno>

#include "platform/engine/Log.h"

namespace redis {
namespace {

using engine::Log;

timeval Duration(int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

RedisReply Copy(const redisReply* r) {
    RedisReply out;
    switch (r->type) {
        case REDIS_REPLY_ERROR:
            out.kind = RedisReply::Kind::Error;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_STATUS:
            out.kind = RedisReply::Kind::Status;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_STRING:
            out.kind = RedisReply::Kind::String;
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_INTEGER:
            out.kind = RedisReply::Kind::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = RedisReply::Kind::Array;
            out.elements.reserve(r->elements);
            for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(Copy(r->element[i]));
            break;
        default:
            out.kind = RedisReply::Kind::Nil;
            break;
    }
    return out;
}

void Append(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data());
}

}  // namespace

RedisConnection::RedisConnection(Settings settings) : _settings(std::move(settings)) {
    _retryMs = _settings.firstRetryMs;
}

RedisConnection::~RedisConnection() {
    if (_context) redisFree(_context);
}

bool RedisConnection::Ensure() {
    if (_context) return true;
    const auto now = Clock::now();
    if (now < _nextAttempt) return false;
    const std::string where = _settings.host + ":" + std::to_string(_settings.port);
    redisContext* c =
        redisConnectWithTimeout(_settings.host.c_str(), _settings.port, Duration(_settings.connectTimeoutMs));
    if (!c || c->err) {
        const std::string why = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        _lastFailure = why;
        if (!_reportedDown && _settings.logFaults)
            Log::Error(_settings.purpose + ": Redis at " + where + " unreachable (" + why + "); retrying");
        _reportedDown = true;
        _nextAttempt = now + std::chrono::milliseconds(_retryMs);
        _retryMs = std::min(_retryMs * 2, _settings.maxRetryMs);
        return false;
    }
    redisSetTimeout(c, Duration(_settings.commandTimeoutMs));
    _context = c;
    ++_generation;
    // Not "back" yet: a stopped Redis's kernel accepts connections too. The first answer says so.
    _answeredSinceConnect = false;
    return true;
}

void RedisConnection::Lose(const std::string& why) {
    if (_context) redisFree(_context);
    _context = nullptr;
    _lastFailure = why;
    if (!_reportedDown && _settings.logFaults)
        Log::Error(_settings.purpose + ": lost Redis at " + _settings.host + ":" +
                   std::to_string(_settings.port) + " (" + why + "); retrying");
    _reportedDown = true;
    _nextAttempt = Clock::now() + std::chrono::milliseconds(_retryMs);
    _retryMs = std::min(_retryMs * 2, _settings.maxRetryMs);
}

RedisReply RedisConnection::Command(const std::vector<std::string>& args) {
    auto replies = Pipeline({args});
    return std::move(replies.front());
}

std::vector<RedisReply> RedisConnection::Pipeline(const std::vector<std::vector<std::string>>& commands) {
    const bool wasUp = up();
    auto out = Send(commands);
    // A connection that went stale while idle (Redis restarted) fails on its first use without a
    // single answer: one fresh connection is tried at once. A time-out is not: Redis may be busy
    // with the command, and sending it again would only double the wait. (Every command here is
    // safe to repeat but the analytics append, which may then count an event twice.)
    if (wasUp && !out.empty() && out.front().lost && !up() && _lastLossWasClose) {
        _nextAttempt = {};
        out = Send(commands);
    }
    return out;
}

std::vector<RedisReply> RedisConnection::Send(const std::vector<std::vector<std::string>>& commands) {
    std::vector<RedisReply> out;
    if (commands.empty()) return out;
    if (!Ensure()) {
        out.assign(commands.size(), RedisReply::Failure("Redis is not connected", true));
        return out;
    }
    for (const auto& args : commands) Append(_context, args);
    _commandsSent += static_cast<std::int64_t>(commands.size());
    out.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(_context, &raw) != REDIS_OK || !raw) {
            const int error = errno;
            const std::string why = _context->errstr[0] ? _context->errstr : "no answer";
            _lastLossWasClose = i == 0 && (_context->err == REDIS_ERR_EOF ||
                                           (_context->err == REDIS_ERR_IO && error != EAGAIN &&
                                            error != EWOULDBLOCK && error != EINTR));
            Lose(why);
            out.resize(commands.size(), RedisReply::Failure("lost Redis: " + why, true));
            return out;
        }
        out.push_back(Copy(static_cast<redisReply*>(raw)));
        freeReplyObject(raw);
        if (!_answeredSinceConnect) {
            _answeredSinceConnect = true;
            _retryMs = _settings.firstRetryMs;
            if (_reportedDown && _settings.logFaults)
                Log::Info(_settings.purpose + ": Redis at " + _settings.host + ":" +
                          std::to_string(_settings.port) + " is back");
            _reportedDown = false;
        }
    }
    _lastFailure.clear();
    return out;
}

bool RedisConnection::Load(RedisScript& script) {
    if (script._loadedOn == _generation && !script._sha.empty()) return true;
    RedisReply r = Command({"SCRIPT", "LOAD", script._text});
    if (r.kind != RedisReply::Kind::String) {
        if (!r.lost) Log::Error(_settings.purpose + ": Redis refused a script: " + r.text);
        return false;
    }
    script._sha = r.text;
    script._loadedOn = _generation;
    return true;
}

std::vector<std::string> RedisConnection::EvalArgs(const RedisScript& script,
                                                   const std::vector<std::string>& args) const {
    std::vector<std::string> command{"EVALSHA", script._sha, "0"};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

RedisReply RedisConnection::Eval(RedisScript& script, const std::vector<std::string>& args) {
    auto replies = EvalMany(script, {args});
    return std::move(replies.front());
}

std::vector<RedisReply> RedisConnection::EvalMany(RedisScript& script,
                                                  const std::vector<std::vector<std::string>>& argLists) {
    if (argLists.empty()) return {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Ensure() || !Load(script))
            return std::vector<RedisReply>(argLists.size(),
                                           RedisReply::Failure("Redis is not connected", true));
        std::vector<std::vector<std::string>> commands;
        commands.reserve(argLists.size());
        for (const auto& a : argLists) commands.push_back(EvalArgs(script, a));
        auto replies = Pipeline(commands);
        // A Redis that restarted between two calls no longer knows the script: load it again.
        const bool forgotten = std::any_of(replies.begin(), replies.end(), [](const RedisReply& r) {
            return r.kind == RedisReply::Kind::Error && r.text.rfind("NOSCRIPT", 0) == 0;
        });
        if (!forgotten) return replies;
        script._loadedOn = 0;
    }
    return std::vector<RedisReply>(argLists.size(),
                                   RedisReply::Failure("Redis keeps forgetting a script", false));
}

}  // namespace redis
