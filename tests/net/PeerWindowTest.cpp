// SPDX-License-Identifier: MIT
// The server walks only the low ENet slots that are in use plus a small margin: the window has to
// grow as clients arrive and must never leave out a slot whose client is still there.
#include "tests/net/RoomFixture.h"

namespace nettest {
namespace {

net::ServerSettings NarrowMargin() {
    auto s = QuietSettings();
    s.maxClients = 64;
    s.sparePeerSlots = 2;
    return s;
}

class PeerWindow : public RoomFixture {
protected:
    PeerWindow() : RoomFixture(NarrowMargin()) {}
};

TEST_F(PeerWindow, GrowsWithNewcomersAndKeepsTheHighestSlotsServed) {
    // Many more clients than the margin, one after the other: each finds a slot.
    std::vector<RecordingClient*> all;
    for (int i = 0; i < 12; ++i) {
        all.push_back(&Connected("C" + std::to_string(i)));
        ASSERT_TRUE(all.back()->client.IsConnectedAndReady()) << "client " << i;
    }
    // The last two, in the highest slots, share a room; everyone below them leaves.
    RecordingClient& a = *all[10];
    RecordingClient& b = *all[11];
    ASSERT_TRUE(a.client.JoinOrCreateRoom("top"));
    ASSERT_TRUE(Until([&] { return a.client.InRoom(); }));
    ASSERT_TRUE(b.client.JoinOrCreateRoom("top"));
    ASSERT_TRUE(Until([&] { return b.client.InRoom() && a.Saw("entered C11"); }));
    for (int i = 0; i < 10; ++i) all[static_cast<std::size_t>(i)]->client.Disconnect();
    ASSERT_TRUE(Until([&] { return server.stats().clients.load() == 2; }));
    Settle(50);  // many refits of the window

    a.client.RaiseEvent(3, 1);
    b.client.RaiseEvent(3, 2);
    ASSERT_TRUE(Until([&] {
        return b.Saw("event 3 1 from " + std::to_string(a.client.ActorNumber())) &&
               a.Saw("event 3 2 from " + std::to_string(b.client.ActorNumber()));
    }));
    auto& late = Connected("Late");
    EXPECT_TRUE(late.client.IsConnectedAndReady());
}

}  // namespace
}  // namespace nettest
