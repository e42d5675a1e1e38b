// SPDX-License-Identifier: MIT
#include "app/VerifierWorker.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/App.h"
#include "app/DesktopBackends.h"
#include "app/ReplayShelf.h"
#include "app/ReplayViewer.h"
#include "game/round/RoundReplay.h"
#include "game/round/ScoreManager.h"
#include "game/scene/SceneRegistry.h"
#include "game/services/SocialManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ReplayCodec.h"
#include "platform/engine/Required.h"
#include "platform/engine/SimulationIdentity.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace {

bool ReadAll(int fd, char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Answer(const nlohmann::json& j) {
    const std::string line = j.dump() + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(1, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// The game, headless, at one window size, kept between replays.
struct Warm {
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<RoundReplay> round;
    int width = 0, height = 0;

    void Close() {
        round.reset();
        engine.reset();
        runtime.reset();
    }
    bool Open(int w, int h) {
        Close();
        runtime = engine::Runtime::Open({.temporaryDataDir = true, .headless = true, .seed = 1, .width = w, .height = h});
        if (!runtime) return false;
        engine = std::make_unique<engine::Engine>();
        engine->Service<engine::InputSystem>();
        round = std::make_unique<RoundReplay>(*engine, 0);
        SceneRegistry::RegisterAll(engine->scenes(), DesktopBackends::Make);
        if (!engine->scenes().LoadScene(SceneRegistry::MAIN_SCENE)) return false;
        engine::Renderer::Get().SetEnabled(false);
        for (int i = 0; i < ReplayViewer::LEAD_IN_FRAMES; ++i) engine->Tick(App::HEADLESS_FRAME_DELTA);
        width = w;
        height = h;
        return true;
    }
};

}  // namespace

int VerifierWorker::Run() {
    Answer({{"simulation", engine::ReplayCodec::Hex(engine::SimulationIdentity::Id())},
            {"release", std::stoul(PLONKWICH_VERSION)}});
    // Warmed before the first request, at the default window size: the first report pays no
    // scene load.
    Warm warm;
    if (!warm.Open(engine::Screen::DEFAULT_WIDTH, engine::Screen::DEFAULT_HEIGHT)) warm.Close();
    std::string bytes;
    for (;;) {
        unsigned char head[4];
        if (!ReadAll(0, reinterpret_cast<char*>(head), 4)) return 0;  // the service closed: done
        const uint32_t size = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
        if (size > engine::ReplayCodec::MAX_BYTES) return 1;  // no request is that long: the pool replaces us
        bytes.resize(size);
        if (!ReadAll(0, bytes.data(), size)) return 0;
        std::string error;
        auto replay = engine::ReplayCodec::Decode(bytes, &error);
        if (!replay || !ReplayShelf::Playable(*replay, &error)) {
            Answer({{"ok", false}, {"error", error}});
            continue;
        }
        if ((!warm.engine || warm.width != replay->width || warm.height != replay->height) &&
            !warm.Open(replay->width, replay->height)) {
            Answer({{"ok", false}, {"error", "the verifier could not open the game at this window size"}});
            warm.Close();
            continue;
        }
        ReplayViewer::Outcome out = ReplayViewer::PlayThrough(*warm.engine, *warm.round, *replay);
        if (!out.ended) {
            Answer({{"ok", false}, {"error", "the replay ends before its game does"}});
            continue;
        }
        if (out.refused > 0) {
            Answer({{"ok", false},
                    {"error", "the replay's inputs do not fit the game they play (" + std::to_string(out.refused) +
                                  " not obeyed)"},
                    {"score", out.score}});
            continue;
        }
        nlohmann::json achievements = nlohmann::json::array({SocialManager::FirstBurger});
        if (engine::Require<ScoreManager>() && !ScoreManager::Instance->GetCurrentScoreId().empty())
            achievements.push_back(ScoreManager::Instance->GetCurrentScoreId());
        Answer({{"ok", true},
                {"score", out.score},
                {"height", out.height},
                {"continued", out.continued},
                {"achievements", achievements}});
    }
}
