// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/progression/ScriptableSkin.h"

namespace audio {
class SoundLibrary;
}

// The skin definitions of content/skins: one JSON file a (ingredient, skin) pair, read in the
// byte order of their file names, which is the catalogue order ("cheese-0-default.json" before
// "cheese-1-rotten.json"). The looks are drawn here from the ingredients' own pictures. A bad
// file is reported and skipped; a pair given twice keeps its first file.
class SkinBook {
public:
    // Largest skin or calendar file read.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

    static std::vector<SkinPtr> LoadFolder(const std::filesystem::path& folder,
                                           const audio::SoundLibrary& sounds,
                                           std::vector<std::string>* errors = nullptr);

    // The same load a few files at a time, so a frame need not draw every skin's looks: the
    // definitions come out as LoadFolder gives them, in the same order, with the same reports.
    class FolderLoad {
    public:
        FolderLoad(const std::filesystem::path& folder, const audio::SoundLibrary& sounds,
                   std::vector<std::string>* errors = nullptr);
        // Reads the next `files` files; true once every file has been read.
        bool Next(std::size_t files);
        bool done() const { return _next >= _files.size(); }
        // The catalogue, once done (reads what is left first).
        std::vector<SkinPtr> Finish();

    private:
        std::vector<std::filesystem::path> _files;
        std::size_t _next = 0;
        const audio::SoundLibrary& _sounds;
        std::vector<std::string>* _errors;
        std::vector<SkinPtr> _out;
    };

    // Makes content/skins the engine's "Skins" content folder (loaded when first asked for).
    static void Register(const audio::SoundLibrary& sounds);
    // Makes an already loaded catalogue the engine's "Skins" content folder.
    static void Register(std::vector<SkinPtr> catalogue);
    // The daily prize calendar of content/daily_rewards.json, as definitions of `catalogue`; a day
    // the catalogue has no skin for is reported and kept in its place, empty (it gives nothing).
    static std::vector<SkinPtr> LoadDailyRewards(const std::filesystem::path& file,
                                                 const std::vector<SkinPtr>& catalogue,
                                                 std::vector<std::string>* errors = nullptr);
};
