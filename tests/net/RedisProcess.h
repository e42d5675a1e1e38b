// SPDX-License-Identifier: MIT
#pragma once

// A real redis-server of the test's own on a free loopback port, killed with the test.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/net/ServerAddress.h"
#include "platform/redis/RedisConnection.h"
#include "tests/net/ChildProcess.h"

namespace nettest {

inline constexpr const char* kRedisServerProgram = "/usr/bin/redis-server";

// A TCP port on 127.0.0.1 that was free a moment ago.
inline std::uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

class RedisProcess {
public:
    static bool Available() { return std::filesystem::exists(kRedisServerProgram); }

    // `dir` holds what Redis persists; with `persist`, every write is in its append-only file.
    explicit RedisProcess(std::string dir = {}, bool persist = false, std::uint16_t port = 0)
        : _port(port ? port : FreeTcpPort()), _dir(std::move(dir)), _persist(persist) {
        Start();
    }

    // Starts (again, on the same port) and waits until it answers.
    bool Start() {
        std::vector<std::string> argv{kRedisServerProgram,
                                      "--port",
                                      std::to_string(_port),
                                      "--bind",
                                      "127.0.0.1",
                                      "--loglevel",
                                      "warning",
                                      "--save",
                                      ""};
        if (!_dir.empty()) argv.insert(argv.end(), {"--dir", _dir});
        argv.insert(argv.end(), {"--appendonly", _persist ? "yes" : "no"});
        if (_persist) argv.insert(argv.end(), {"--appendfsync", "always"});
        _process = std::make_unique<ChildProcess>(argv);
        redis::RedisConnection probe({"127.0.0.1", _port, "test", 200, 500, 10, 50});
        for (int i = 0; i < 200; ++i) {
            if (probe.Command({"PING"}).text == "PONG") return ready = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ready = false;
    }
    // Stopped and resumed (SIGSTOP, SIGCONT): a Redis that is busy, swapping or failing over
    // still accepts connections and reads commands, and answers none of them.
    void Pause() {
        if (_process) _process->Signal(SIGSTOP);
    }
    void Resume() {
        if (_process) _process->Signal(SIGCONT);
    }
    // Gone at once, as a crash or a pulled cable would have it.
    void Kill() {
        _process.reset();
        ready = false;
    }

    std::uint16_t port() const { return _port; }
    net::ServerAddress address() const { return {"127.0.0.1", _port}; }
    bool ready = false;

private:
    std::uint16_t _port;
    std::string _dir;
    bool _persist;
    std::unique_ptr<ChildProcess> _process;
};

}  // namespace nettest
