// SPDX-License-Identifier: MIT
// plonkwich-room-probe: one of two players, each in its own process, that find each other on a
// room server by random matchmaking or by a friend code and check that the other's properties,
// remote call, event and networked object all arrive. Prints one JSON line; exits 0 when every
// one of them did, 1 when not, 2 on bad arguments.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/flags/FlagTable.h"
#include "server/probe/ForgingPeer.h"
#include "server/probe/RoomProbe.h"

namespace {
const char* USAGE =
    "usage: plonkwich-room-probe --server HOST:PORT --mode random|friend CODE --role a|b [--timeout-ms MS]\n";

int Usage(const std::string& why, const std::string& usage) {
    std::fprintf(stderr, "plonkwich-room-probe: %s\n%s", why.c_str(), usage.c_str());
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    probe::RoomProbe::Options o;
    bool haveServer = false, haveMode = false, haveRole = false;
    std::optional<std::string> forge;
    std::string forgeCode;
    flags::FlagTable t;
    t.Stop("--help", "");
    t.Values("--server", "HOST:PORT", "the room server", [&](flags::FlagValues& values) {
        const std::string* v = values.Next();
        auto parsed = v ? net::ServerAddress::Parse(*v) : std::nullopt;
        if (!parsed) return values.Refuse("--server needs HOST:PORT");
        o.server = *parsed;
        haveServer = true;
        return true;
    });
    t.Values("--mode", "random|friend CODE", "", [&](flags::FlagValues& values) {
        const std::string* v = values.Next();
        if (v && *v == "random") {
            o.mode = probe::RoomProbe::Mode::Random;
        } else if (v && *v == "friend") {
            const std::string* code = values.Next();
            if (!code || code->empty()) return values.Refuse("--mode friend needs a CODE");
            o.mode = probe::RoomProbe::Mode::Friend;
            o.code = *code;
        } else {
            return values.Refuse("--mode is random or friend CODE");
        }
        haveMode = true;
        return true;
    });
    // The one flag told in its two forms.
    t.Note("--mode random", "find the other player by random matchmaking (a opens the room)");
    t.Note("--mode friend CODE", "both type the same friend code");
    t.Values("--role", "a|b", "which of the two players this is", [&](flags::FlagValues& values) {
        const std::string* v = values.Next();
        if (!v || (*v != "a" && *v != "b")) return values.Refuse("--role is a or b");
        o.role = (*v)[0];
        haveRole = true;
        return true;
    });
    t.Values("--timeout-ms", "MS", "give up after this long (default 8000)", [&](flags::FlagValues& values) {
        const std::string* v = values.Next();
        if (!v) return values.Refuse("--timeout-ms needs a number");
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), o.timeoutMs);
        if (ec != std::errc{} || end != v->data() + v->size() || o.timeoutMs <= 0)
            return values.Refuse("bad --timeout-ms");
        return true;
    });
    t.Values("--forge", "guest|host CODE",
             "instead: meet a game in the friend room CODE and send it what the\n"
             "versus rules forbid; exits 0 when the game ends the match and leaves",
             [&](flags::FlagValues& values) {
                 const std::string* role = values.Next();
                 const std::string* code = values.Next();
                 if (!role || !code || (*role != "guest" && *role != "host"))
                     return values.Refuse("--forge needs guest or host, then a CODE");
                 forge = *role;
                 forgeCode = *code;
                 return true;
             });
    const std::string usage = USAGE + t.Help({.column = 23, .wrapLong = false});
    const auto parsed = t.Parse({argv + 1, argv + argc});
    if (parsed.stoppedAt) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (parsed.error) {
        const auto& e = *parsed.error;
        return Usage(e.kind == flags::FlagTable::Error::Kind::Unknown ? "unknown argument " + e.flag : e.Message(),
                     usage);
    }
    if (forge && haveServer) {
        engine::Log::SetInfoEnabled(false);
        probe::ForgingPeer::Options f;
        f.server = o.server;
        f.code = forgeCode;
        f.role = *forge == "host" ? probe::ForgingPeer::Role::Host : probe::ForgingPeer::Role::Guest;
        f.timeoutMs = std::max(o.timeoutMs, 20000);
        probe::ForgingPeer peer(f);
        const bool left = peer.Run();
        std::printf("%s\n", peer.ResultJson().c_str());
        return left ? 0 : 1;
    }
    if (!haveServer || !haveMode || !haveRole) return Usage("--server, --mode and --role are needed", usage);
    engine::Log::SetInfoEnabled(false);  // the JSON line is the output
    probe::RoomProbe p(o);
    const bool ok = p.Run();
    std::printf("%s\n", p.ResultJson().c_str());
    return ok ? 0 : 1;
}
