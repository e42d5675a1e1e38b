// SPDX-License-Identifier: MIT
#include "platform/net/Reachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A probe whose answer the test sets, and which can be made slow. The answer is shared: a slow
// look may end after the test.
class ScriptedProbe : public net::ReachabilityProbe {
public:
    explicit ScriptedProbe(std::shared_ptr<std::atomic<bool>> answer, std::chrono::milliseconds delay = 0ms)
        : answer_(std::move(answer)), delay_(delay) {}
    bool Reachable() override {
        std::this_thread::sleep_for(delay_);
        return *answer_;
    }

private:
    std::shared_ptr<std::atomic<bool>> answer_;
    std::chrono::milliseconds delay_;
};

// Until `done`; the limit is only a backstop for a broken case on a slow machine.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 60'000ms) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    return done();
}

TEST(ReachabilityTest, FollowsTheProbeOnItsOwnThread) {
    auto answer = std::make_shared<std::atomic<bool>>(false);
    net::ReachabilityMonitor monitor(std::make_unique<ScriptedProbe>(answer), 10ms);
    ASSERT_TRUE(WaitFor([&] { return monitor.checks() > 0; }));
    EXPECT_TRUE(WaitFor([&] { return !monitor.reachable(); }));
    *answer = true;
    EXPECT_TRUE(WaitFor([&] { return monitor.reachable(); }));
    *answer = false;
    EXPECT_TRUE(WaitFor([&] { return !monitor.reachable(); }));
}

// A look that does not answer until the test lets it: it has begun, and it is still out.
class HeldProbe : public net::ReachabilityProbe {
public:
    struct Gate {
        std::atomic<bool> looking{false}, release{false}, answered{false};
    };
    explicit HeldProbe(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    bool Reachable() override {
        gate_->looking = true;
        // Bounded, so a broken monitor cannot keep the test's process for ever.
        for (int i = 0; i < 120'000 && !gate_->release; ++i) std::this_thread::sleep_for(1ms);
        gate_->answered = true;
        return false;
    }

private:
    std::shared_ptr<Gate> gate_;
};

TEST(ReachabilityTest, ASlowProbeNeverHoldsUpTheReaderNorTheEnd) {
    auto gate = std::make_shared<HeldProbe::Gate>();
    {
        net::ReachabilityMonitor monitor(std::make_unique<HeldProbe>(gate), 10ms);
        ASSERT_TRUE(WaitFor([&] { return gate->looking.load(); }));
        // Until the first look answers, the machine counts as reachable, and reading is instant.
        for (int i = 0; i < 1000; ++i) EXPECT_TRUE(monitor.reachable());
        EXPECT_EQ(monitor.checks(), 0u);
    }
    // The monitor is gone while its look is still out: the end did not wait for it.
    EXPECT_FALSE(gate->answered.load());
    gate->release = true;
    EXPECT_TRUE(WaitFor([&] { return gate->answered.load(); }));
}

TEST(ReachabilityTest, RoutesAreAskedOfTheKernelWithoutSendingAnything) {
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(9);
    inet_pton(AF_INET, "127.0.0.1", &loopback.sin_addr);
    EXPECT_TRUE(net::RouteProbe::HasRoute(reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback));
    // The unspecified family has no route at all.
    sockaddr_in bad{};
    bad.sin_family = AF_UNSPEC;
    EXPECT_FALSE(net::RouteProbe::HasRoute(reinterpret_cast<const sockaddr*>(&bad), sizeof bad));
}

}  // namespace
