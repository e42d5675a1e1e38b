// SPDX-License-Identifier: MIT
#include "server/load/Churn.h"

#include <chrono>
#include <list>
#include <string>

#include "platform/net/RoomClient.h"

namespace load {
namespace {

using Clock = std::chrono::steady_clock;

struct Visitor : net::RoomCallbacks {
    explicit Visitor(std::string code) : code(std::move(code)) { client.AddListener(this); }
    ~Visitor() override { client.RemoveListener(this); }
    void OnConnectedToMaster() override { joining = client.JoinOrCreateRoom(code); }
    void OnDisconnected(const std::string&) override { gone = true; }
    void OnJoinRoomFailed(net::ErrorCode, const std::string&) override { gone = true; }

    std::string code;
    net::RoomClient client;
    bool joining = false, gone = false;
    Clock::time_point started = Clock::now();
};

}  // namespace

Churn::Churn(net::ServerAddress server, double perSecond)
    : _server(std::move(server)), _perSecond(perSecond) {}

Churn::~Churn() {
    Stop();
}

void Churn::Start() {
    if (_perSecond <= 0 || _thread.joinable()) return;
    _stop = false;
    _thread = std::thread([this] { Run(); });
}

void Churn::Stop() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
}

void Churn::Run() {
    std::list<Visitor> visitors;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _perSecond));
    auto next = Clock::now();
    std::int64_t made = 0;
    while (!_stop) {
        const auto now = Clock::now();
        if (now >= next) {
            next += period;
            auto& v = visitors.emplace_back("churn-" + std::to_string(made++));
            v.client.SetNickName("Visitor");
            v.client.Connect(_server);
        }
        for (auto it = visitors.begin(); it != visitors.end();) {
            it->client.Service();
            if (it->client.InRoom()) ++_completed;
            // In and straight out again; one that never gets in is given up after a while.
            if (it->client.InRoom() || it->gone || now - it->started > std::chrono::seconds(5)) {
                it->client.Disconnect();
                it = visitors.erase(it);
            } else {
                ++it;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& v : visitors) v.client.Disconnect();
}

}  // namespace load
