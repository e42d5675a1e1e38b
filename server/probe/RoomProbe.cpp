// SPDX-License-Identifier: MIT
#include "server/probe/RoomProbe.h"

#include <cstdio>
#include <thread>

namespace probe {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t CALL_VIEW = 1;  // a scene view, as the versus manager's
constexpr std::uint8_t HELLO_EVENT = 7;
constexpr std::uint8_t DONE_EVENT = 8;  // "I have seen all of yours"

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
const std::string COURSE = "Course 3";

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
    explicit CallView(RoomProbe& probe) : probe_(probe) {}
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string& method, std::int32_t argument, std::int32_t sender) override {
        if (method == "Wave" && sender == probe_.OtherActor() && argument == CallArgumentOf(probe_.Other()))
            probe_.sawCall_ = true;
    }

private:
    RoomProbe& probe_;
};

RoomProbe::RoomProbe(Options options)
    : options_(std::move(options)), view_(std::make_unique<CallView>(*this)) {
    client_.AddListener(this);
    client_.SetObjectHandler(this);
    client_.SetNickName(std::string("probe-") + options_.role);
    client_.SetLocalPlayerProperties({{"role", std::string(1, options_.role)}});
    client_.RegisterView(CALL_VIEW, view_.get());
}

RoomProbe::~RoomProbe() {
    client_.RemoveListener(this);
}

void RoomProbe::Fail(std::string why) {
    if (step_ == Step::Failed) return;
    error_ = std::move(why);
    step_ = Step::Failed;
}

bool RoomProbe::Run() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
    client_.Connect(options_.server);
    while (step_ != Step::Done && step_ != Step::Failed) {
        if (Clock::now() > deadline) {
            Fail("timed out");
            break;
        }
        client_.Service();
        if (retryMatch_ && Clock::now() >= retryMatchAt_) {
            retryMatch_ = false;
            Match();
        }
        if (step_ == Step::Waiting && client_.InRoom() && client_.PlayerList().size() == 2) Play();
        if (step_ == Step::Playing) {
            CheckProperties();
            if (!saidDone_ && SawEverything()) {
                client_.RaiseEvent(DONE_EVENT);
                saidDone_ = true;
            }
            // Leaving goes through the server after everything sent before it, so the other
            // player has the done notice (and all else) before this one is gone.
            if (saidDone_ && sawDone_) {
                client_.LeaveRoom();
                step_ = Step::Leaving;
            }
        }
        client_.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client_.Disconnect();
    return step_ == Step::Done;
}

void RoomProbe::OnConnectedToMaster() {
    if (step_ == Step::Connecting) {
        step_ = Step::Matching;
        Match();
    } else if (step_ == Step::Leaving) {
        step_ = Step::Done;
    }
}

void RoomProbe::Match() {
    if (step_ != Step::Matching) return;
    if (options_.mode == Mode::Friend)
        client_.JoinOrCreateRoom(options_.code);
    else
        client_.JoinRandomRoom();
    step_ = Step::Waiting;
}

void RoomProbe::OnJoinRandomFailed(net::ErrorCode, const std::string&) {
    if (step_ != Step::Waiting) return;
    step_ = Step::Matching;
    if (options_.role == 'a') {
        // As the game does when nobody is waiting: open a room that random searches find.
        client_.CreateRoom("", {2, true, true});
        step_ = Step::Waiting;
    } else {
        retryMatch_ = true;  // the other player's room is not there yet
        retryMatchAt_ = Clock::now() + std::chrono::milliseconds(50);
    }
}

void RoomProbe::OnCreateRoomFailed(net::ErrorCode, const std::string& message) {
    Fail("could not create a room: " + message);
}

void RoomProbe::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
    Fail("could not join " + options_.code + ": " + message);
}

void RoomProbe::OnDisconnected(const std::string& reason) {
    if (step_ != Step::Done) Fail("disconnected: " + reason);
}

void RoomProbe::OnOperationRefused(net::ErrorCode, const std::string& message) {
    Fail("refused: " + message);
}

std::int32_t RoomProbe::OtherActor() {
    // Looked up as soon as anything arrives: the other's first messages may come in the same
    // read as the news of joining, before this player has started playing.
    if (otherActor_ == 0)
        for (const auto& p : client_.PlayerList())
            if (!p->isLocal) otherActor_ = p->actorNumber;
    return otherActor_;
}

void RoomProbe::Play() {
    OtherActor();
    room_ = client_.RoomName();
    actor_ = client_.ActorNumber();
    wasHost_ = client_.IsMasterClient();
    step_ = Step::Playing;
    const char me = options_.role;
    client_.SetLocalPlayerProperties({{"score", ScoreOf(me)}});
    if (client_.IsMasterClient()) client_.SetRoomProperties({{"course", COURSE}});
    client_.Rpc(CALL_VIEW, "Wave", CallArgumentOf(me));
    client_.RaiseEvent(HELLO_EVENT, GreetingOf(me));
    client_.Instantiate(TemplateOf(me), {me == 'a' ? -1000.f : 1000.f, 0, 0}, 0, 1);
}

void RoomProbe::CheckProperties() {
    auto other = client_.FindPlayer(OtherActor());
    if (!other) return;
    const net::Value* role = other->Get("role");
    const net::Value* score = other->Get("score");
    sawProperties_ = role && score && *role == net::Value(std::string(1, Other())) &&
                     *score == net::Value(ScoreOf(Other()));
    // The host wrote the room's course; the other player must have it from the server.
    const net::Value* course = client_.RoomProperties().Get("course");
    sawRoomProperties_ = course && *course == net::Value(COURSE);
}

void RoomProbe::OnRoomPropertiesUpdate(const net::PropertyTable&) {
    CheckProperties();
}

void RoomProbe::OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) {
    if (sender != OtherActor()) return;
    if (code == HELLO_EVENT && payload == net::Value(GreetingOf(Other()))) sawEvent_ = true;
    if (code == DONE_EVENT) sawDone_ = true;
}

void RoomProbe::OnRemoteInstantiate(const net::ObjectInfo& object) {
    if (object.owner == OtherActor() && object.templateName == TemplateOf(Other())) sawObject_ = true;
}

bool RoomProbe::SawEverything() const {
    return sawProperties_ && sawRoomProperties_ && sawCall_ && sawEvent_ && sawObject_;
}

std::string RoomProbe::ResultJson() const {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::string s = "{\"role\":" + JsonString(std::string(1, options_.role)) +
                    ",\"mode\":" + JsonString(options_.mode == Mode::Friend ? "friend" : "random");
    s += ",\"room\":" + JsonString(room_);
    s += ",\"actor\":" + std::to_string(actor_) + ",\"host\":" + flag(wasHost_);
    s += ",\"other_actor\":" + std::to_string(otherActor_);
    s += std::string(",\"saw\":{\"properties\":") + flag(sawProperties_) +
         ",\"room_properties\":" + flag(sawRoomProperties_) + ",\"call\":" + flag(sawCall_) +
         ",\"event\":" + flag(sawEvent_) + ",\"object\":" + flag(sawObject_) + ",\"done\":" + flag(sawDone_) +
         "}";
    s += std::string(",\"ok\":") + flag(step_ == Step::Done) + ",\"error\":" + JsonString(error_) + "}";
    return s;
}

}  // namespace probe
