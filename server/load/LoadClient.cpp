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
constexpr auto kFramePeriod = std::chrono::milliseconds(16);
constexpr auto kStreamPeriod = std::chrono::milliseconds(50);
}  // namespace

// A streamed view: the owner writes a position and its send time; a copy reads them.
class LoadClient::View : public net::ViewEndpoint {
public:
    View(LoadClient& owner, bool mine) : _owner(owner), _mine(mine) {}
    net::SyncMode syncMode() const override {
        return _mine && _owner._streaming ? net::SyncMode::Unreliable : net::SyncMode::Off;
    }
    void OnSerialize(net::StreamWriter& w) override {
        w.SendNext(static_cast<float>(_owner._seq % 100) * 0.1f);
        w.SendNext(-3.5f);
        w.SendNext(NowUs());
        ++_owner._counters.streamsSent;
        // The client streams again a send period after it started this batch; waking a little
        // later than that is harmless, earlier would find nothing due.
        _owner._nextStream = Clock::now() + kStreamPeriod;
    }
    void OnDeserialize(net::StreamReader& r, std::int32_t) override {
        r.ReceiveNext();
        r.ReceiveNext();
        if (auto t = r.ReceiveNext().AsInt()) _owner.Delivered(*t, false);
    }
    void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}

private:
    LoadClient& _owner;
    bool _mine;
};

// The scene view that carries the host's remote calls, as the versus manager's does.
class LoadClient::ManagerView : public net::ViewEndpoint {
public:
    explicit ManagerView(LoadClient& owner) : _owner(owner) {}
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string&, std::int32_t argument, std::int32_t sender) override {
        if (sender == _owner.client.ActorNumber()) return;  // the caller's own run
        // The argument carries the low 31 bits of the send time in microseconds.
        const std::int64_t now = _owner.ArrivalUs();
        const std::int64_t elapsed = ((now & 0x7fffffff) - argument) & 0x7fffffff;
        _owner.Delivered(now - elapsed, true);
    }

private:
    LoadClient& _owner;
};

LoadClient::LoadClient(std::string nick, std::string code, const LoadClient* host, LoadCounters& counters,
                       std::uint32_t seed, const std::string& localAddress)
    : client(net::RoomClientSettings{}.WithLocalAddress(localAddress)), _code(std::move(code)), _hostToFollow(host), _counters(counters), _rng(seed) {
    client.AddListener(this);
    client.SetObjectHandler(this);
    client.SetNickName(std::move(nick));
    _manager = std::make_unique<ManagerView>(*this);
    client.RegisterView(kManagerView, _manager.get());
    _nextFrame = _nextStream = Clock::now();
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
        if (us >= _serviceStartUs - 1'000'000) return us;
    }
    return _serviceStartUs;
}

void LoadClient::Delivered(std::int64_t sentUs, bool reliable) {
    const float us = static_cast<float>(ArrivalUs() - sentUs);
    _counters.latencyUs.push_back(us);
    _counters.sentUs.push_back(sentUs);
    if (reliable) {
        ++_counters.reliableDelivered;
        _counters.reliableLatencyUs.push_back(us);
    } else {
        ++_counters.streamsDelivered;
    }
}

void LoadClient::StartTraffic(Clock::time_point now) {
    // Each kind of message starts at a random point of its period, counted from the start of the
    // traffic, so the clients neither send at once nor catch up on what fell due while matching.
    auto offset = [&](int ms) {
        return now + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, ms)(_rng));
    };
    _nextProps = offset(500), _nextRoomProps = offset(1000), _nextRpc = offset(1000),
    _nextEvent = offset(1000);
    _trafficStarted = true;
}

LoadClient::Clock::time_point LoadClient::NextDue() const {
    auto due = _nextFrame;
    if (!_streaming) return due;
    due = std::min({due, _nextStream, _nextProps, _nextEvent});
    if (client.IsMasterClient()) due = std::min({due, _nextRoomProps, _nextRpc});
    return due;
}

void LoadClient::Tick(bool matching, bool sending) {
    _serviceStartUs = NowUs();
    _nextFrame = Clock::now() + kFramePeriod;
    client.Service();
    // The host makes the friend room; the guest types the code once the room exists.
    if (matching && _connected && !_joinAsked && !_failed &&
        (!_hostToFollow || _hostToFollow->client.InRoom()))
        _joinAsked = client.JoinOrCreateRoom(_code);
    if (client.InRoom() && !_objectMade && client.PlayerList().size() == 2) {
        const bool host = client.IsMasterClient();
        const auto id = client.Instantiate(host ? "Meat - Multi" : "Cheese - Multi",
                                           {host ? -1000.f : 1000.f, 0, 0}, 0, kViewsPerObject);
        for (std::uint32_t v = 0; v < kViewsPerObject; ++v) {
            _views.push_back(std::make_unique<View>(*this, true));
            client.RegisterView(id + v, _views.back().get());
        }
        _objectMade = true;
    }
    _streaming = sending && Matched();  // streams flow in the traffic phase only
    if (!_streaming) {
        client.Flush();  // the join and the object go out now, not a frame later
        return;
    }
    const auto now = Clock::now();
    if (!_trafficStarted) StartTraffic(now);
    // Until the first batch goes out its time is unknown: look again shortly.
    if (_nextStream <= now) _nextStream = now + std::chrono::milliseconds(2);
    const std::int64_t t = NowUs();
    if (now >= _nextProps) {
        _nextProps += std::chrono::milliseconds(500);
        ++_seq;
        client.SetLocalPlayerProperties({{"x", _seq % 8}, {"r", _seq % 2 == 0}, {"t", t}});
        ++_counters.reliableSent;
    }
    if (now >= _nextEvent) {
        _nextEvent += std::chrono::milliseconds(1000);
        client.RaiseEvent(1, t);
        ++_counters.reliableSent;
    }
    if (client.IsMasterClient() && now >= _nextRoomProps) {
        _nextRoomProps += std::chrono::milliseconds(1000);
        client.SetRoomProperties(
            {{"i", _seq % 6}, {"c", "Course " + std::to_string(_seq % 12)}, {"z", 3}, {"t", t}});
        ++_counters.reliableSent;
    }
    if (client.IsMasterClient() && now >= _nextRpc) {
        _nextRpc += std::chrono::milliseconds(1000);
        client.Rpc(kManagerView, "SendUpdateGameState", static_cast<std::int32_t>(t & 0x7fffffff));
        ++_counters.reliableSent;
    }
    client.Flush();  // as the game's frame loop does at the end of a frame
}

void LoadClient::OnConnectedToMaster() {
    _connected = true;
}

void LoadClient::OnDisconnected(const std::string& reason) {
    if (!_failed)
        std::fprintf(stderr, "room-load: client %s lost: %s\n", client.NickName().c_str(), reason.c_str());
    _failed = true;
}

void LoadClient::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
    std::fprintf(stderr, "room-load: %s could not join %s: %s\n", client.NickName().c_str(), _code.c_str(),
                 message.c_str());
    _failed = true;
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
        _views.push_back(std::make_unique<View>(*this, false));
        client.RegisterView(object.objectId + v, _views.back().get());
    }
    _objectSeen = true;
}

}  // namespace load
