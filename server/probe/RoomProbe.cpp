// SPDX-License-Identifier: MIT
#include "server/probe/RoomProbe.h"

#include <cstdio>
#include <thread>

namespace probe {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kCallView = 1;  // a scene view, as the versus manager's
constexpr std::uint8_t kHelloEvent = 7;
constexpr std::uint8_t kDoneEvent = 8;  // "I have seen all of yours"

// What each role writes, so the other can tell it got exactly that.
std::int64_t ScoreOf(char role) {
    return role == 'a' ? 11 : 22;
}
std::int32_t CallArgumentOf(char role) {
    return role == 'a' ? 1 : 2;
}
std::string GreetingOf(char role) {
    return std::string("hello from ") + role;
}
std::string TemplateOf(char role) {
    return std::string("Probe ") + role;
}
const std::string kCourse = "Course 3";

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// The scene view both players register: it writes down the other's remote call.
class RoomProbe::CallView : public net::ViewEndpoint {
public:
    explicit CallView(RoomProbe& probe) : _probe(probe) {}
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string& method, std::int32_t argument, std::int32_t sender) override {
        if (method == "Wave" && sender == _probe.OtherActor() && argument == CallArgumentOf(_probe.Other()))
            _probe._sawCall = true;
    }

private:
    RoomProbe& _probe;
};

RoomProbe::RoomProbe(Options options)
    : _options(std::move(options)), _view(std::make_unique<CallView>(*this)) {
    _client.AddListener(this);
    _client.SetObjectHandler(this);
    _client.SetNickName(std::string("probe-") + _options.role);
    _client.SetLocalPlayerProperties({{"role", std::string(1, _options.role)}});
    _client.RegisterView(kCallView, _view.get());
}

RoomProbe::~RoomProbe() {
    _client.RemoveListener(this);
}

void RoomProbe::Fail(std::string why) {
    if (_step == Step::Failed) return;
    _error = std::move(why);
    _step = Step::Failed;
}

bool RoomProbe::Run() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(_options.timeoutMs);
    _client.Connect(_options.server);
    while (_step != Step::Done && _step != Step::Failed) {
        if (Clock::now() > deadline) {
            Fail("timed out");
            break;
        }
        _client.Service();
        if (_retryMatch && Clock::now() >= _retryMatchAt) {
            _retryMatch = false;
            Match();
        }
        if (_step == Step::Waiting && _client.InRoom() && _client.PlayerList().size() == 2) Play();
        if (_step == Step::Playing) {
            CheckProperties();
            if (!_saidDone && SawEverything()) {
                _client.RaiseEvent(kDoneEvent);
                _saidDone = true;
            }
            // Leaving goes through the server after everything sent before it, so the other
            // player has the done notice (and all else) before this one is gone.
            if (_saidDone && _sawDone) {
                _client.LeaveRoom();
                _step = Step::Leaving;
            }
        }
        _client.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _client.Disconnect();
    return _step == Step::Done;
}

void RoomProbe::OnConnectedToMaster() {
    if (_step == Step::Connecting) {
        _step = Step::Matching;
        Match();
    } else if (_step == Step::Leaving) {
        _step = Step::Done;
    }
}

void RoomProbe::Match() {
    if (_step != Step::Matching) return;
    if (_options.mode == Mode::Friend)
        _client.JoinOrCreateRoom(_options.code);
    else
        _client.JoinRandomRoom();
    _step = Step::Waiting;
}

void RoomProbe::OnJoinRandomFailed(net::ErrorCode, const std::string&) {
    if (_step != Step::Waiting) return;
    _step = Step::Matching;
    if (_options.role == 'a') {
        // As the game does when nobody is waiting: open a room that random searches find.
        _client.CreateRoom("", {2, true, true});
        _step = Step::Waiting;
    } else {
        _retryMatch = true;  // the other player's room is not there yet
        _retryMatchAt = Clock::now() + std::chrono::milliseconds(50);
    }
}

void RoomProbe::OnCreateRoomFailed(net::ErrorCode, const std::string& message) {
    Fail("could not create a room: " + message);
}

void RoomProbe::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
    Fail("could not join " + _options.code + ": " + message);
}

void RoomProbe::OnDisconnected(const std::string& reason) {
    if (_step != Step::Done) Fail("disconnected: " + reason);
}

void RoomProbe::OnOperationRefused(net::ErrorCode, const std::string& message) {
    Fail("refused: " + message);
}

std::int32_t RoomProbe::OtherActor() {
    // Looked up as soon as anything arrives: the other's first messages may come in the same
    // read as the news of joining, before this player has started playing.
    if (_otherActor == 0)
        for (const auto& p : _client.PlayerList())
            if (!p->isLocal) _otherActor = p->actorNumber;
    return _otherActor;
}

void RoomProbe::Play() {
    OtherActor();
    _room = _client.RoomName();
    _actor = _client.ActorNumber();
    _wasHost = _client.IsMasterClient();
    _step = Step::Playing;
    const char me = _options.role;
    _client.SetLocalPlayerProperties({{"score", ScoreOf(me)}});
    if (_client.IsMasterClient()) _client.SetRoomProperties({{"course", kCourse}});
    _client.Rpc(kCallView, "Wave", CallArgumentOf(me));
    _client.RaiseEvent(kHelloEvent, GreetingOf(me));
    _client.Instantiate(TemplateOf(me), {me == 'a' ? -1000.f : 1000.f, 0, 0}, 0, 1);
}

void RoomProbe::CheckProperties() {
    auto other = _client.FindPlayer(OtherActor());
    if (!other) return;
    const net::Value* role = other->Get("role");
    const net::Value* score = other->Get("score");
    _sawProperties = role && score && *role == net::Value(std::string(1, Other())) &&
                     *score == net::Value(ScoreOf(Other()));
    // The host wrote the room's course; the other player must have it from the server.
    const net::Value* course = _client.RoomProperties().Get("course");
    _sawRoomProperties = course && *course == net::Value(kCourse);
}

void RoomProbe::OnRoomPropertiesUpdate(const net::PropertyTable&) {
    CheckProperties();
}

void RoomProbe::OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) {
    if (sender != OtherActor()) return;
    if (code == kHelloEvent && payload == net::Value(GreetingOf(Other()))) _sawEvent = true;
    if (code == kDoneEvent) _sawDone = true;
}

void RoomProbe::OnRemoteInstantiate(const net::ObjectInfo& object) {
    if (object.owner == OtherActor() && object.templateName == TemplateOf(Other())) _sawObject = true;
}

bool RoomProbe::SawEverything() const {
    return _sawProperties && _sawRoomProperties && _sawCall && _sawEvent && _sawObject;
}

std::string RoomProbe::ResultJson() const {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::string s = "{\"role\":" + JsonString(std::string(1, _options.role)) +
                    ",\"mode\":" + JsonString(_options.mode == Mode::Friend ? "friend" : "random");
    s += ",\"room\":" + JsonString(_room);
    s += ",\"actor\":" + std::to_string(_actor) + ",\"host\":" + flag(_wasHost);
    s += ",\"other_actor\":" + std::to_string(_otherActor);
    s += std::string(",\"saw\":{\"properties\":") + flag(_sawProperties) +
         ",\"room_properties\":" + flag(_sawRoomProperties) + ",\"call\":" + flag(_sawCall) +
         ",\"event\":" + flag(_sawEvent) + ",\"object\":" + flag(_sawObject) + ",\"done\":" + flag(_sawDone) +
         "}";
    s += std::string(",\"ok\":") + flag(_step == Step::Done) + ",\"error\":" + JsonString(_error) + "}";
    return s;
}

}  // namespace probe
