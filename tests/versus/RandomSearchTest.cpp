// SPDX-License-Identifier: MIT
// Two players who search for a random opponent at the same moment each find no room and each open
// one. The real main scene, headless, over the room server embedded in this process, must not wait
// in its own room forever while the other waits in another: it searches again and finds it.
#include <gtest/gtest.h>

#include "game/versus/MultiplayerManager.h"
#include "platform/net/RoomClient.h"
#include "platform/net/ViewEndpoint.h"
#include "tests/versus/VersusSceneTest.h"

namespace {

// The other searcher, by hand: it opens a visible room of its own and, as its host, starts the
// match when someone comes in.
class LoneHost : public net::RoomCallbacks, public net::ViewEndpoint {
public:
    explicit LoneHost(const net::ServerAddress& server) {
        client.AddListener(this);
        client.RegisterView(1, this);
        client.Connect(server);
    }
    ~LoneHost() override { client.Disconnect(); }

    void OnConnectedToMaster() override { client.CreateRoom({}, net::RoomOptions{2, true, true}); }
    void OnPlayerEnteredRoom(const net::PlayerHandle&) override {
        client.Rpc(1, "SendUpdateGameState", static_cast<std::int32_t>(NetworkingGameState::Starting));
    }
    net::SyncMode syncMode() const override { return net::SyncMode::Off; }
    void OnSerialize(net::StreamWriter&) override {}
    void OnDeserialize(net::StreamReader&, std::int32_t) override {}
    void OnRpc(const std::string&, std::int32_t, std::int32_t) override {}

    net::RoomClient client;
};

class RandomSearchTest : public VersusSceneTest {
protected:
    net::RoomClient* secondClient() override { return other ? &other->client : nullptr; }
    void ReleaseSecond() override { other.reset(); }

    std::unique_ptr<LoneHost> other;
};

TEST_F(RandomSearchTest, APlayerWaitingAloneFindsTheOtherWhoOpenedARoomAtTheSameMoment) {
    manager->lobby().VsRandom();
    ASSERT_TRUE(Play([&] { return rooms->client().InRoom(); }));
    const std::string own = rooms->client().RoomName();
    // The other searched at the same moment: it found no room either and opened its own.
    other = std::make_unique<LoneHost>(address);
    ASSERT_TRUE(Play([&] { return other->client.InRoom(); }));
    ASSERT_NE(other->client.RoomName(), own);

    // After its patience (drawn up to twice the constant, in real seconds) it moves rooms.
    ASSERT_TRUE(Play([&] { return manager->match().matchRunning(); }));
    EXPECT_EQ(rooms->client().RoomName(), other->client.RoomName());
    EXPECT_FALSE(rooms->client().IsMasterClient());
}

TEST_F(RandomSearchTest, AFriendWaitingForTheirFriendStaysInTheRoom) {
    manager->lobby().VsFriendButtonClicked();
    manager->lobby().CreateFriendRoomClicked();
    ASSERT_TRUE(Play([&] { return rooms->client().InRoom(); }));
    const std::string own = rooms->client().RoomName();
    other = std::make_unique<LoneHost>(address);
    ASSERT_TRUE(Play([&] { return other->client.InRoom(); }));
    // The patience is counted on the clock (the network's time), so this wait is too.
    Play([] { return false; }, 2 * VersusLobby::RANDOM_SEARCH_PATIENCE + 1);
    EXPECT_TRUE(rooms->client().InRoom());
    EXPECT_EQ(rooms->client().RoomName(), own);
    EXPECT_FALSE(manager->match().matchRunning());
}

}  // namespace
