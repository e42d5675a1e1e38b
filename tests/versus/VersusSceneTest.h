// SPDX-License-Identifier: MIT
#pragma once

// The real main scene, headless, its versus manager connected to the room server embedded in this
// process and its menu open; the test's own second client, `secondClient()`, is serviced every
// frame too.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "testsupport/HeadlessGame.h"
#include "game/versus/MultiplayerManager.h"
#include "platform/engine/Time.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/net/server/EmbeddedServer.h"

class VersusSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::timeScale = 1;
        net::ServerSettings settings;
        settings.port = 0;
        settings.statusIntervalMs = 0;
        settings.logConnections = false;
        ASSERT_TRUE(server.Start(settings));
        address = *net::ServerAddress::Parse("127.0.0.1:" + std::to_string(server.port()));
        rooms = std::make_unique<net::RoomService>();
        rooms->Configure(address.ToString());
        game = std::make_unique<testsupport::HeadlessGame>(true, testsupport::HeadlessGame::Begin::Nothing);
        game->engine().AddHook(engine::Engine::Phase::Input, [this](float) {
            rooms->client().SetStreamClock(engine::Time::time);
            rooms->client().Service();
            if (net::RoomClient* c = secondClient()) c->Service();
        });
        game->engine().AddHook(engine::Engine::Phase::EndOfFrame, [this](float) { rooms->client().Flush(); });
        game->LoadMainScene();
        manager = MultiplayerManager::Instance;
        ASSERT_NE(manager, nullptr);
        manager->lobby().StartMultiplayer();
        ASSERT_TRUE(Play([&] { return manager->lobby().content() == MultiplayerContent::Initialized; }));
    }
    void TearDown() override {
        ReleaseSecond();
        game.reset();
        rooms.reset();
        engine::Time::timeScale = 1;
    }

    // The second client, while there is one; it goes before the game does.
    virtual net::RoomClient* secondClient() = 0;
    virtual void ReleaseSecond() = 0;

    // Frames, the network serviced in each, until `done`. A test waits for what it needs, however
    // slow the machine; the clock is only a backstop so a broken case fails instead of hanging.
    bool Play(const std::function<bool()>& done, double backstopSeconds = BACKSTOP_SECONDS) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(backstopSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            game->Frames(1);
            // Lets the server's thread and the loopback move what the frame sent.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // `seconds` of game time, in frames, the network serviced in each: for what the game itself
    // times (tweens, the host's checks every 0.05 s), never for what the network must bring.
    void PlayFor(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            game->Frames(1);
            std::this_thread::yield();
        }
    }
    // Waits until the second client has seen a property this game set after everything it sent
    // before: the service keeps one client's messages in order, so all of those are there too.
    bool Delivered() {
        net::RoomClient* other = secondClient();
        if (!other || !rooms->client().InRoom()) return false;
        const std::int32_t mark = ++_mark;
        rooms->client().SetLocalPlayerProperties({{"t", mark}});
        const std::int32_t me = rooms->client().LocalPlayer()->actorNumber;
        return Play([&] {
            for (const net::PlayerHandle& p : other->PlayerList())
                if (p->actorNumber == me)
                    if (const net::Value* v = p->Get("t")) return v->AsInt() == std::optional<std::int64_t>(mark);
            return false;
        });
    }
    // Waits until this game has seen `key` = `value` in the second client's properties.
    bool Seen(const char* key, std::int64_t value) {
        return Play([&] {
            for (const net::PlayerHandle& p : rooms->client().PlayerList())
                if (!p->isLocal)
                    if (const net::Value* v = p->Get(key)) return v->AsInt() == std::optional<std::int64_t>(value);
            return false;
        });
    }

    static constexpr double BACKSTOP_SECONDS = 120;
    std::int32_t _mark = 0;

    net::EmbeddedServer server;
    net::ServerAddress address;
    std::unique_ptr<net::RoomService> rooms;
    std::unique_ptr<testsupport::HeadlessGame> game;
    MultiplayerManager* manager = nullptr;
};
