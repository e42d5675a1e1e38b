// SPDX-License-Identifier: MIT
#include "platform/services/games/ReplayVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace services {
namespace {

using Clock = std::chrono::steady_clock;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(const ReplayVerifier::Settings& s, int in, int out, bool isolate) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    // The game's own log lines (its scene knows no games service here) are not the server's: the
    // pool reports what matters (a worker's death, a refusal and why).
    if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) ::dup2(quiet, 2);
    // Everything else the server has open (its sockets, the database) stays out of the worker.
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);  // where close_range is missing
    if (isolate) {
        // A network namespace of its own holds only a loopback that is down: no network at all.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) ::unshare(CLONE_NEWNET);
    }
    rlimit cpu{static_cast<rlim_t>(s.cpuSeconds), static_cast<rlim_t>(s.cpuSeconds) + 5};
    ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
    // (Not under AddressSanitizer, whose shadow memory alone reserves terabytes of address space.)
    rlimit as{static_cast<rlim_t>(s.memoryMb) << 20, static_cast<rlim_t>(s.memoryMb) << 20};
    ::setrlimit(RLIMIT_AS, &as);
#endif
    rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    char* argv[] = {const_cast<char*>(s.program.c_str()), const_cast<char*>("--verify"), nullptr};
    ::execv(s.program.c_str(), argv);
    ::_exit(127);
}

// Whether this system gives an unprivileged process a network namespace (asked once, in a child).
bool CanIsolateNetwork() {
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        bool ok = ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWNET) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ReplayVerifier::Verdict Refusal(ReplayVerifier::Verdict::Kind kind, std::string reason) {
    ReplayVerifier::Verdict v;
    v.kind = kind;
    v.reason = std::move(reason);
    return v;
}

}  // namespace

std::string ReplayVerifier::FindProgram(const std::string& selfPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path self = selfPath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(selfPath);
    if (self.empty()) return {};
    if (self.filename() == "plonkwich") return self.string();
    const fs::path dir = self.parent_path();
    for (const fs::path& p : {dir / "plonkwich", dir / ".." / "app" / "plonkwich", dir / ".." / ".." / "app" / "plonkwich"})
        if (::access(p.c_str(), X_OK) == 0) return fs::weakly_canonical(p, ec).string();
    return {};
}

ReplayVerifier::~ReplayVerifier() {
    Stop();
}

bool ReplayVerifier::Start(const Settings& settings, std::string* error) {
    Stop();
    settings_ = settings;
    if (settings_.program.empty() || ::access(settings_.program.c_str(), X_OK) != 0) {
        if (error) *error = "no verifier program at \"" + settings_.program + "\"";
        return false;
    }
    ::signal(SIGPIPE, SIG_IGN);  // a worker that died mid-request is seen by its answer, not a signal
    isolatedNetwork_ = CanIsolateNetwork();
    if (!isolatedNetwork_)
        engine::Log::Info("replay verifier: this system gives no network namespace; workers keep the network "
                          "(they open no sockets of their own)");
    std::lock_guard guard(lock_);
    workers_.assign(static_cast<size_t>(std::max(1, settings_.workers)), Worker{});
    for (Worker& w : workers_)
        if (!Spawn(w, error)) {
            for (Worker& k : workers_) Kill(k);
            workers_.clear();
            return false;
        }
    running_ = true;
    return true;
}

void ReplayVerifier::Stop() {
    std::unique_lock guard(lock_);
    running_ = false;
    free_.wait(guard, [&] {
        for (const Worker& w : workers_)
            if (w.busy) return false;
        return true;
    });
    for (Worker& w : workers_) Kill(w);
    workers_.clear();
}

bool ReplayVerifier::running() const {
    std::lock_guard guard(lock_);
    return running_;
}

std::string ReplayVerifier::simulation() const {
    std::lock_guard guard(lock_);
    return simulation_;
}

std::uint32_t ReplayVerifier::release() const {
    std::lock_guard guard(lock_);
    return release_;
}

int ReplayVerifier::started() const {
    std::lock_guard guard(lock_);
    return started_;
}

std::vector<int> ReplayVerifier::pids() const {
    std::lock_guard guard(lock_);
    std::vector<int> out;
    for (const Worker& w : workers_) out.push_back(w.pid);
    return out;
}

bool ReplayVerifier::Spawn(Worker& w, std::string* error) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) RunChild(settings_, toChild[0], fromChild[1], isolatedNetwork_);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    w = Worker{};
    w.pid = pid;
    w.in = toChild[1];
    w.out = fromChild[0];
    ++started_;
    // The hello names the simulation; a worker that says nothing in time is no worker.
    auto hello = ReadLine(w, std::max(5.0, settings_.wallSeconds));
    nlohmann::json j = hello ? nlohmann::json::parse(*hello, nullptr, false) : nlohmann::json();
    if (!j.is_object() || !j.contains("simulation") || !j["simulation"].is_string()) {
        if (error) *error = "the verifier program \"" + settings_.program + "\" did not start as a verifier";
        Kill(w);
        return false;
    }
    simulation_ = j["simulation"].get<std::string>();
    release_ = j.value("release", 0u);
    return true;
}

void ReplayVerifier::Kill(Worker& w) {
    if (w.in >= 0) ::close(w.in);
    if (w.out >= 0) ::close(w.out);
    if (w.pid > 0) {
        ::kill(w.pid, SIGKILL);
        while (::waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    w = Worker{};
}

std::optional<std::string> ReplayVerifier::ReadLine(Worker& w, double seconds, bool* closed) {
    if (closed) *closed = false;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (auto nl = w.buffer.find('\n'); nl != std::string::npos) {
            std::string line = w.buffer.substr(0, nl);
            w.buffer.erase(0, nl + 1);
            return line;
        }
        if (w.buffer.size() > 64 * 1024) return std::nullopt;  // no answer is that long
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{w.out, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t n = ::read(w.out, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (closed) *closed = true;
            return std::nullopt;
        }
        w.buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<ReplayVerifier::Verdict> ReplayVerifier::Ask(Worker& w, const std::string& replay, bool* died) {
    *died = false;
    const uint32_t size = static_cast<uint32_t>(replay.size());
    const char head[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                          static_cast<char>(size >> 24)};
    bool closed = false;
    const bool sent = WriteAll(w.in, head, 4) && WriteAll(w.in, replay.data(), replay.size());
    auto line = sent ? ReadLine(w, settings_.wallSeconds, &closed) : std::nullopt;
    if (!line) {
        // Dead (its pipe closed), or over its time: either way it goes.
        *died = !sent || closed;
        return std::nullopt;
    }
    ++w.jobs;
    nlohmann::json j = nlohmann::json::parse(*line, nullptr, false);
    Verdict v;
    if (!j.is_object()) {
        v.reason = "the verifier gave no answer";
        return v;
    }
    if (j.value("ok", false)) {
        v.kind = Verdict::Kind::Played;
        v.score = j.value("score", std::int64_t{0});
        v.height = j.value("height", std::int64_t{0});
        v.continued = j.value("continued", false);
        if (auto a = j.find("achievements"); a != j.end() && a->is_array())
            for (const auto& id : *a)
                if (id.is_string()) v.achievements.push_back(id.get<std::string>());
    } else {
        v.kind = Verdict::Kind::Unplayable;
        v.reason = j.value("error", std::string("the replay cannot be played"));
    }
    return v;
}

ReplayVerifier::Verdict ReplayVerifier::Verify(const std::string& replay) {
    Worker* w = nullptr;
    {
        std::unique_lock guard(lock_);
        free_.wait(guard, [&] {
            if (!running_) return true;
            for (Worker& c : workers_)
                if (!c.busy) return true;
            return false;
        });
        if (!running_) return Refusal(Verdict::Kind::Failed, "the verifier is not running");
        for (Worker& c : workers_)
            if (!c.busy) {
                w = &c;
                break;
            }
        w->busy = true;
    }
    Verdict out = Refusal(Verdict::Kind::Failed, "the verifier is not available");
    // A worker that dies on a replay is replaced, and the new one plays it once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (w->pid <= 0 || w->jobs >= settings_.jobsPerWorker) {
            Kill(*w);
            std::string why;
            if (!Spawn(*w, &why)) {
                engine::Log::Error("replay verifier: a worker could not be started: " + why);
                break;
            }
        }
        bool died = false;
        if (auto v = Ask(*w, replay, &died)) {
            out = *v;
            break;
        }
        engine::Log::Error(died ? "replay verifier: a worker died; it is replaced"
                                : "replay verifier: a worker took longer than its limit; it is replaced");
        Kill(*w);
        if (!died) {
            out = Refusal(Verdict::Kind::Unplayable, "the replay took longer to play than a game can");
            break;
        }
    }
    {
        std::lock_guard guard(lock_);
        w->busy = false;
    }
    free_.notify_all();
    return out;
}

}  // namespace services
