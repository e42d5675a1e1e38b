// SPDX-License-Identifier: MIT
// plonkwich-sounds: synthesises the recipe book and writes one WAV file per sound.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SoundLibrary.h"
#include "platform/audio/WavFile.h"
#include "platform/flags/FlagTable.h"

namespace {

const char* kUsage = "usage: plonkwich-sounds [--recipes FILE] [--out DIR] [--only NAME]\n";

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path recipes =
        std::filesystem::path(PLONKWICH_SOURCE_DIR) / "content/sounds/sounds.json";
    std::filesystem::path out = "sounds-wav";
    std::string only;
    flags::FlagTable t;
    t.Stop("--help", "").Alias("-h");
    t.Value("--recipes", "FILE", "recipe book (default: content/sounds/sounds.json of the source tree)",
            [&](const std::string& v) {
                recipes = v;
                return true;
            });
    t.Value("--out", "DIR", "folder for the WAV files (default: sounds-wav), created if missing",
            [&](const std::string& v) {
                out = v;
                return true;
            });
    t.Value("--only", "NAME", "write just this sound", [&](const std::string& v) {
        only = v;
        return true;
    });
    const std::string usage = kUsage + t.Help({.column = 17});
    const auto parsed = t.Parse({argv + 1, argv + argc});
    if (parsed.stoppedAt) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (parsed.error) {
        std::fprintf(stderr, "plonkwich-sounds: bad argument '%s'\n", parsed.error->flag.c_str());
        std::fputs(usage.c_str(), stdout);
        return 2;
    }

    std::vector<std::string> errors;
    const auto started = std::chrono::steady_clock::now();
    const audio::SoundLibrary library = audio::SoundLibrary::LoadFile(recipes, &errors);
    const double synthMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "plonkwich-sounds: cannot create %s: %s\n", out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    int written = 0;
    for (const std::string& name : library.names()) {
        if (!only.empty() && name != only) continue;
        const audio::AudioClipPtr clip = library.Find(name);
        // Names are checked by the recipe reader (a-z, 0-9, '_', '-'), so they are safe file names.
        const std::filesystem::path file = out / (name + ".wav");
        std::string error;
        if (!audio::WavFile::Write(*clip, file, &error)) {
            std::fprintf(stderr, "plonkwich-sounds: %s\n", error.c_str());
            return 1;
        }
        double sum = 0.0;
        for (float s : clip->samples()) sum += static_cast<double>(s) * s;
        const double rms = clip->sampleCount() ? std::sqrt(sum / clip->sampleCount()) : 0.0;
        std::printf("%-18s %6.3f s  rms %.3f  -> %s\n", name.c_str(), clip->length(), rms,
                    file.string().c_str());
        ++written;
    }
    if (!only.empty() && written == 0) {
        std::fprintf(stderr, "plonkwich-sounds: no sound named '%s'\n", only.c_str());
        return 1;
    }
    std::printf("%d sound(s) written to %s; the whole book synthesised in %.1f ms\n", written,
                out.string().c_str(), synthMs);
    return errors.empty() ? 0 : 1;
}
