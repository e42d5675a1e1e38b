// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include <cctype>
#include <limits>

#include "platform/engine/ParseNumber.h"
#include "platform/net/ServerAddress.h"
#include "platform/services/GamesAddress.h"

std::string CommandLine::Usage() {
    return "Usage: plonkwich [options] [REPLAY]\n"
           "  --headless        run without a window or sound device\n"
           "  --frames N        stop after N frames (N >= 1)\n"
           "  --seed S          seed the random generator (0 to 4294967295) for a reproducible run\n"
           "  --data-dir DIR    keep the profile and settings in DIR (default: $PLONKWICH_DATA_DIR,\n"
           "                    else $XDG_DATA_HOME/plonkwich or ~/.local/share/plonkwich)\n"
           "  --autoplay        let the bot play: it presses the buttons and taps to drop\n"
           "  --games N         stop after N finished games (N >= 1)\n"
           "  --summary         print one JSON line per finished game\n"
           "  --size WxH        window (or headless picture) size in pixels, default 540x960\n"
           "  --screenshot FILE write the last frame to FILE as PNG\n"
           "  --server HOST:PORT  play versus and keep scores on this server (default: $PLONKWICH_SERVER,\n"
           "                    else servers started inside the game on this machine); https://HOST:PORT\n"
           "                    when its games service speaks HTTPS (needed unless it is this machine)\n"
           "  --games-url URL   keep scores at this games service instead, e.g. https://games.example.org\n"
           "                    behind a reverse proxy (default: $PLONKWICH_GAMES_URL)\n"
           "  --versus random   with --autoplay: the bot opens the versus menu and plays a random match\n"
           "  --versus friend CODE  the same against a friend: the bot types CODE (any letter case)\n"
           "                    (with --versus, --games counts matches and --summary prints one line each)\n"
           "  --open SCREEN     at the end (after --games or --frames), go to the menu and open the\n"
           "                    ranks or awards screen; the screenshot shows it\n"
           "  --fps N           draw N frames a second (1 to 10000) instead of following the display;\n"
           "                    headless: at most N frames a second of real time\n"
           "  --replay FILE     watch the replay FILE (also: plonkwich FILE); with --headless --summary,\n"
           "                    print the game's line and stop (non-zero when it cannot be played)\n"
           "  --verify          verify replays for the games service: read requests on standard input,\n"
           "                    answer on standard output (run by the service, not by players)\n"
           "  --version         print this build's version (a whole number) and stop\n"
           "  --help            show this text\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string* errorOut) {
    std::string unused;
    std::string& error = errorOut ? *errorOut : unused;
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            int64_t n = 0;
            if (!v) return std::nullopt;
            if (!engine::ParseNumber<int64_t>(*v, n, 1, std::numeric_limits<int64_t>::max())) {
                error = "--frames needs a whole number of at least 1, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.frames = n;
        } else if (a == "--seed") {
            const std::string* v = value("a seed");
            if (!v) return std::nullopt;
            if (!engine::ParseNumber<uint32_t>(*v, cl.seed, 0, std::numeric_limits<uint32_t>::max())) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.seedGiven = true;
        } else if (a == "--data-dir") {
            const std::string* v = value("a directory");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--data-dir needs a directory";
                return std::nullopt;
            }
            cl.dataDir = *v;
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--summary") {
            cl.summary = true;
        } else if (a == "--games") {
            const std::string* v = value("a number of games");
            int64_t n = 0;
            if (!v) return std::nullopt;
            if (!engine::ParseNumber<int64_t>(*v, n, 1, std::numeric_limits<int64_t>::max())) {
                error = "--games needs a whole number of at least 1, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.games = n;
        } else if (a == "--size") {
            const std::string* v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !engine::ParseNumber<int>(v->substr(0, x), w, 64, 8192) ||
                !engine::ParseNumber<int>(v->substr(x + 1), h, 64, 8192)) {
                error = "--size needs WIDTHxHEIGHT with each side from 64 to 8192, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.width = w;
            cl.height = h;
            cl.sizeGiven = true;
        } else if (a == "--fps") {
            const std::string* v = value("a number of frames a second");
            if (!v) return std::nullopt;
            if (!engine::ParseNumber<int>(*v, cl.fps, 1, 10000)) {
                error = "--fps needs a whole number from 1 to 10000, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            const std::string* v = value("a file name");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            cl.screenshot = *v;
        } else if (a == "--server") {
            const std::string* v = value("HOST:PORT");
            if (!v) return std::nullopt;
            if (!net::ServerAddress::Parse(*v)) {
                error = "--server needs HOST:PORT (or https://HOST:PORT) with a port from 1 to 65535, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.server = *v;
        } else if (a == "--games-url") {
            const std::string* v = value("a URL");
            if (!v) return std::nullopt;
            if (!services::GamesAddress::Parse(*v)) {
                error = "--games-url needs http(s)://HOST[:PORT][/PATH], not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.gamesUrl = *v;
        } else if (a == "--versus") {
            const std::string* v = value("random or friend CODE");
            if (!v) return std::nullopt;
            if (*v == "random") {
                cl.versus = *v;
            } else if (*v == "friend") {
                const std::string* code = value("a friend code after friend");
                if (!code) return std::nullopt;
                bool letters = code->size() == 4;
                for (char ch : *code) letters = letters && std::isalpha(static_cast<unsigned char>(ch));
                if (!letters) {
                    error = "--versus friend needs a code of four letters, not \"" + *code + "\"";
                    return std::nullopt;
                }
                cl.versus = *v;
                cl.versusCode = *code;
            } else {
                error = "--versus needs random or friend CODE, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--open") {
            const std::string* v = value("ranks or awards");
            if (!v) return std::nullopt;
            if (*v != "ranks" && *v != "awards") {
                error = "--open needs ranks or awards, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.open = *v;
        } else if (a == "--replay") {
            const std::string* v = value("a replay file");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--replay needs a file name";
                return std::nullopt;
            }
            cl.replay = *v;
        } else if (a == "--verify") {
            cl.verify = true;
        } else if (!a.empty() && a[0] != '-' && cl.replay.empty()) {
            // What a file manager passes: the replay to watch.
            cl.replay = a;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    return cl;
}
