// SPDX-License-Identifier: MIT
// The HTTP front's own deadlines, with a handler of the test's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/services/games/HttpFront.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    to.sin_port = htons(port);
    timeval wait{30, 0};  // a backstop only
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` on `fd`; the answer's status, or 0 if the connection ended without one.
int Ask(int fd, const std::string& path) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 0;
    char head[512] = {};
    return recv(fd, head, sizeof head - 1, 0) > 12 ? std::atoi(head + 9) : 0;
}

// A network thread held up past a waiting connection's idle deadline finds its first bytes and
// its idle timer ready in one turn: the request that arrived in time is served, not closed as idle.
TEST(HttpFrontTest, ARequestThatArrivedBeforeTheIdleDeadlineIsServedWhenTheNetworkThreadWasHeldUp) {
    services::HttpFrontSettings settings;
    settings.idleSeconds = 1;
    settings.headSeconds = 10;
    settings.bodySeconds = 10;
    services::HttpFront front;
    std::string error;
    ASSERT_TRUE(front.Start(
        settings, [](const services::HttpServerRequest&, services::HttpServerResponse& res) { res.body = "{}"; },
        [](const services::HttpServerRequest& req, services::HttpServerResponse&) {
            // The screen runs on the network thread: this holds it past the idle deadline.
            if (req.path == "/hold") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return false;
        },
        &error))
        << error;

    const int waiting = Connect(front.port());
    ASSERT_GE(waiting, 0);
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (front.counters().open < 1 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(front.counters().open, 1u);  // its idle deadline runs from now

    const int holder = Connect(front.port());
    ASSERT_GE(holder, 0);
    int held = 0;
    std::thread hold([&] { held = Ask(holder, "/hold"); });
    // Once the hold has begun, the waiting one asks, well within its idle second.
    while (front.counters().requests < 1 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Ask(waiting, "/v1/version"), 200);
    hold.join();
    EXPECT_EQ(held, 200);
    EXPECT_EQ(front.counters().closedIdle, 0u);
    close(waiting);
    close(holder);
    front.Stop();
}

}  // namespace
