// SPDX-License-Identifier: MIT
#include "app/ReplayShelf.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <system_error>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/ReplayCodec.h"
#include "platform/engine/SimulationIdentity.h"
#include "platform/storage/AtomicFile.h"

namespace fs = std::filesystem;

ReplayShelf::ReplayShelf(fs::path dataDir) : folder_(std::move(dataDir) / FOLDER) {}

std::vector<ReplayShelf::Entry> ReplayShelf::List() const {
    // game-000012-score-31[-best].plonkreplay
    static const std::regex name(R"(game-(\d{1,12})-score-(-?\d{1,12})(-best)?\.plonkreplay)");
    std::vector<Entry> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        std::smatch m;
        const std::string file = e.path().filename().string();
        if (!e.is_regular_file(ec) || !std::regex_match(file, m, name)) continue;
        out.push_back({e.path(), std::stoll(m[1]), std::stoll(m[2]), m[3].matched});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return out;
}

fs::path ReplayShelf::Keep(const engine::Replay& replay) {
    last_.clear();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::vector<Entry> kept = List();
    long long number = kept.empty() ? 1 : kept.back().number + 1;
    bool best = std::all_of(kept.begin(), kept.end(), [&](const Entry& e) { return replay.score > e.score; });
    char name[96];
    std::snprintf(name, sizeof name, "game-%06lld-score-%d%s%s", number, replay.score, best ? "-best" : "",
                  EXTENSION);
    const fs::path path = folder_ / name;
    const std::vector<uint8_t> bytes = engine::ReplayCodec::Encode(replay);
    if (!storage::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        engine::Log::Error("replay: could not keep the game's replay in " + folder_.string());
        return {};
    }
    last_ = path;
    // The oldest games beyond the last KEEP_RECENT go, unless they were a best.
    kept.push_back({path, number, replay.score, best});
    int recent = 0;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (it->best) continue;
        if (++recent > KEEP_RECENT) fs::remove(it->path, ec);
    }
    return path;
}

std::optional<engine::Replay> ReplayShelf::Load(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(engine::ReplayCodec::MAX_BYTES + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return engine::ReplayCodec::Decode(bytes, error);
}

bool ReplayShelf::Playable(const engine::Replay& replay, std::string* error) {
    if (replay.simulation == engine::SimulationIdentity::Id()) return true;
    if (error) {
        const unsigned ours = static_cast<unsigned>(std::stoul(PLONKWICH_VERSION));
        if (replay.release > ours)
            *error = "this replay was made by a newer release of the game (" + std::to_string(replay.release) +
                     "); update the game to watch it";
        else
            *error = "this replay was made by another build of the game (release " + std::to_string(replay.release) +
                     ", simulation " + engine::ReplayCodec::Hex(replay.simulation) + "), which plays differently";
    }
    return false;
}
