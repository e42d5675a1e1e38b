// SPDX-License-Identifier: MIT
#include "server/load/LoadClient.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace load {
namespace {
// The game's frame loop services its client about this often; the room client's default send rate.
constexpr auto FRAME_PERIOD = std::chrono::milliseconds(16);
constexpr auto STREAM_PERIOD = std::chrono::milliseconds(50);
}  // namespace

// A streamed view: the owner writes a position and its send time; a copy reads them.
class LoadClient::View : public net::ViewEndpoint {
public:
    View(LoadClient& owner, bool mine) : owner_(owner), mine_(mine) {}
    net::SyncMode syncMode() const override {
        return mine_ && owner_.streaming_ ? net::SyncMode::Unreliable : net::SyncMode::Off;
    }
    void OnSerialize(net::StreamWriter& w) override {
        w.SendNext(static_cast<float>(owner_.seq_ % 100) * 0.1f);
        w.SendNext(-3.5f);
        w.SendNext(NowUs());
        ++owner_.counters_.streamsSent;
        // The client streams again a send period after it started this batch; waking a little
        // later than that is harmless, earlier would find nothing due.
        owner_.nextStream_ = Clock::now() + STREAM_PERIOD;
    }
    void OnDeserialize(net::StreamReader& r, std::int32_t) override {
        r.ReceiveNext();
        r.ReceiveNext();
        if (auto t = r.ReceiveNext().AsInt()) owner_.Delivered(*t, false);
    }
    void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}

private:
    LoadClient& owner_;
    bool mine_;
};

// The scene view that carries the host's remote calls, as the versus manager's does.
class LoadClient::ManagerView : public net::ViewEndpoint {
public:
    explicit ManagerView(LoadClient& owner) : owner_(owner) {}
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string&, std::int32_t argument, std::int32_t sender) override {
        if (sender == owner_.client.ActorNumber()) return;  // the caller's own run
        // The argument carries the low 31 bits of the send time in microseconds.
        const std::int64_t now = owner_.ArrivalUs();
        const std::int64_t elapsed = ((now & 0x7fffffff) - argument) & 0x7fffffff;
        owner_.Delivered(now - elapsed, true);
    }

private:
    LoadClient& owner_;
};

LoadClient::LoadClient(std::string nick, std::string code, const LoadClient* host, LoadCounters& counters,
                       std::uint32_t seed, const std::string& localAddress)
    : client(net::RoomClientSettings{}.WithLocalAddress(localAddress)), code_(std::move(code)), hostToFollow_(host), counters_(counters), rng_(seed) {
    client.AddListener(this);
    client.SetObjectHandler(this);
    client.SetNickName(std::move(nick));
    manager_ = std::make_unique<ManagerView>(*this);
    client.RegisterView(MANAGER_VIEW, manager_.get());
    nextFrame_ = nextStream_ = Clock::now();
}

LoadClient::~LoadClient() {
    client.RemoveListener(this);
}

void LoadClient::Connect(const net::ServerAddress& address) {
    client.Connect(address);
    // Asking once turns on the kernel's receive time stamps for this socket.
    timespec ts{};
    if (client.NativeSocket() >= 0) ::ioctl(client.NativeSocket(), SIOCGSTAMPNS, &ts);
}

// Send times are wall-clock microseconds, the clock the kernel stamps datagrams with.
std::int64_t LoadClient::NowUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

std::int64_t LoadClient::ArrivalUs() const {
    timespec ts{};
    if (::ioctl(client.NativeSocket(), SIOCGSTAMPNS, &ts) == 0 && ts.tv_sec > 0) {
        // The stamp of the last datagram read: this message's own, or a later one's.
        const std::int64_t us = std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
        if (us >= serviceStartUs_ - 1'000'000) return us;
    }
    return serviceStartUs_;
}

void LoadClient::Delivered(std::int64_t sentUs, bool reliable) {
    const float us = static_cast<float>(ArrivalUs() - sentUs);
    counters_.latencyUs.push_back(us);
    counters_.sentUs.push_back(sentUs);
    if (reliable) {
        ++counters_.reliableDelivered;
        counters_.reliableLatencyUs.push_back(us);
    } else {
        ++counters_.streamsDelivered;
    }
}

void LoadClient::StartTraffic(Clock::time_point now) {
    // Each kind of message starts at a random point of its period, counted from the start of the
    // traffic, so the clients neither send at once nor catch up on what fell due while matching.
    auto offset = [&](int ms) {
        return now + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, ms)(rng_));
    };
    nextProps_ = offset(500), nextRoomProps_ = offset(1000), nextRpc_ = offset(1000),
    nextEvent_ = offset(1000);
    trafficStarted_ = true;
}

LoadClient::Clock::time_point LoadClient::NextDue() const {
    auto due = nextFrame_;
    if (!streaming_) return due;
    due = std::min({due, nextStream_, nextProps_, nextEvent_});
    if (client.IsMasterClient()) due = std::min({due, nextRoomProps_, nextRpc_});
    return due;
}

void LoadClient::Tick(bool matching, bool sending) {
    serviceStartUs_ = NowUs();
    nextFrame_ = Clock::now() + FRAME_PERIOD;
    client.Service();
    // The host makes the friend room; the guest types the code once the room exists.
    if (matching && connected_ && !joinAsked_ && !failed_ &&
        (!hostToFollow_ || hostToFollow_->client.InRoom()))
        joinAsked_ = client.JoinOrCreateRoom(code_);
    if (client.InRoom() && !objectMade_ && client.PlayerList().size() == 2) {
        const bool host = client.IsMasterClient();
        const auto id = client.Instantiate(host ? "Meat - Multi" : "Cheese - Multi",
                                           {host ? -1000.f : 1000.f, 0, 0}, 0, VIEWS_PER_OBJECT);
        for (std::uint32_t v = 0; v < VIEWS_PER_OBJECT; ++v) {
            views_.push_back(std::make_unique<View>(*this, true));
            client.RegisterView(id + v, views_.back().get());
        }
        objectMade_ = true;
    }
    streaming_ = sending && Matched();  // streams flow in the traffic phase only
    if (!streaming_) {
        client.Flush();  // the join and the object go out now, not a frame later
        return;
    }
    const auto now = Clock::now();
    if (!trafficStarted_) StartTraffic(now);
    // Until the first batch goes out its time is unknown: look again shortly.
    if (nextStream_ <= now) nextStream_ = now + std::chrono::milliseconds(2);
    const std::int64_t t = NowUs();
    if (now >= nextProps_) {
        nextProps_ += std::chrono::milliseconds(500);
        ++seq_;
        client.SetLocalPlayerProperties({{"x", seq_ % 8}, {"r", seq_ % 2 == 0}, {"t", t}});
        ++counters_.reliableSent;
    }
    if (now >= nextEvent_) {
        nextEvent_ += std::chrono::milliseconds(1000);
        client.RaiseEvent(1, t);
        ++counters_.reliableSent;
    }
    if (client.IsMasterClient() && now >= nextRoomProps_) {
        nextRoomProps_ += std::chrono::milliseconds(1000);
        client.SetRoomProperties(
            {{"i", seq_ % 6}, {"c", "Course " + std::to_string(seq_ % 12)}, {"z", 3}, {"t", t}});
        ++counters_.reliableSent;
    }
    if (client.IsMasterClient() && now >= nextRpc_) {
        nextRpc_ += std::chrono::milliseconds(1000);
        client.Rpc(MANAGER_VIEW, "SendUpdateGameState", static_cast<std::int32_t>(t & 0x7fffffff));
        ++counters_.reliableSent;
    }
    client.Flush();  // as the game's frame loop does at the end of a frame
}

void LoadClient::OnConnectedToMaster() {
    connected_ = true;
}

void LoadClient::OnDisconnected(const std::string& reason) {
    if (!failed_)
        std::fprintf(stderr, "room-load: client %s lost: %s\n", client.NickName().c_str(), reason.c_str());
    failed_ = true;
}

void LoadClient::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
    std::fprintf(stderr, "room-load: %s could not join %s: %s\n", client.NickName().c_str(), code_.c_str(),
                 message.c_str());
    failed_ = true;
}

void LoadClient::OnJoinedRoom() {}

void LoadClient::OnPlayerPropertiesUpdate(const net::PlayerHandle& p, const net::PropertyTable& changed) {
    if (p->isLocal) return;
    if (auto* t = changed.Get("t"); t && t->AsInt()) Delivered(*t->AsInt(), true);
}

void LoadClient::OnRoomPropertiesUpdate(const net::PropertyTable& changed) {
    if (client.IsMasterClient()) return;  // the writer's own notification
    if (auto* t = changed.Get("t"); t && t->AsInt()) Delivered(*t->AsInt(), true);
}

void LoadClient::OnEvent(std::uint8_t, const net::Value& payload, std::int32_t) {
    if (auto t = payload.AsInt()) Delivered(*t, true);
}

void LoadClient::OnRemoteInstantiate(const net::ObjectInfo& object) {
    for (std::uint32_t v = 0; v < object.viewCount; ++v) {
        views_.push_back(std::make_unique<View>(*this, false));
        client.RegisterView(object.objectId + v, views_.back().get());
    }
    objectSeen_ = true;
}

}  // namespace load
