// SPDX-License-Identifier: MIT
#include "platform/net/server/ServerCommandLine.h"

#include <functional>
#include <limits>

#include "platform/engine/ParseNumber.h"

namespace net {
namespace {

using engine::ParseNumber;


struct Flag {
    const char* name;
    const char* meta;
    const char* help;
    std::function<bool(ServerSettings&, const std::string&)> apply;  // null for switches
    std::function<void(ServerSettings&)> toggle = nullptr;
};

template <class T>
std::function<bool(ServerSettings&, const std::string&)> Number(T ServerSettings::*field, T min, T max) {
    return [=](ServerSettings& s, const std::string& v) { return ParseNumber(v, s.*field, min, max); };
}

template <class T>
std::function<bool(ServerSettings&, const std::string&)> WireNumber(T WireLimits::*field, T min, T max) {
    return [=](ServerSettings& s, const std::string& v) { return ParseNumber(v, s.wire.*field, min, max); };
}

const std::vector<Flag>& Flags() {
    static const std::vector<Flag> flags = {
        {"--port", "P", "UDP port to listen on (default 39741; 0 picks a free one)",
         Number<std::uint16_t>(&ServerSettings::port, 0, 65535)},
        {"--bind", "ADDRESS", "address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)",
         [](ServerSettings& s, const std::string& v) {
             s.bindAddress = v;
             return !v.empty();
         }},
        {"--max-clients", "N", "connected clients at most (default 4000, at most 4095)",
         Number<std::size_t>(&ServerSettings::maxClients, 1, 4095)},
        {"--max-per-address", "N", "connections one source address may hold (default 32)",
         Number<std::size_t>(&ServerSettings::maxClientsPerAddress, 1, 4095)},
        {"--connects-per-second", "N", "new connections one source address may open a second (default 4)",
         Number<double>(&ServerSettings::connectsPerSecond, 0.01, 1e6)},
        {"--connect-burst", "N", "new connections one source address may open at once (default 16)",
         Number<double>(&ServerSettings::connectBurst, 1, 1e6)},
        {"--lobby-timeout", "S", "seconds a client may stay connected outside a room, 0 for ever (default 300)",
         [](ServerSettings& s, const std::string& v) {
             int seconds = 0;
             if (!ParseNumber(v, seconds, 0, 86'400)) return false;
             s.lobbyTimeoutMs = seconds * 1000;
             return true;
         }},
        {"--max-queued-bytes", "N", "bytes that may wait for a client that does not keep up (default 2097152)",
         Number<std::size_t>(&ServerSettings::maxQueuedBytes, 4096, std::size_t{1} << 30)},
        {"--max-queued-messages", "N", "messages that may wait for a client that does not keep up (default 2048)",
         Number<std::size_t>(&ServerSettings::maxQueuedMessages, 16, 1'000'000)},
        {"--max-waiting-bytes", "N", "incoming bytes ENet may hold for a client, unfinished messages included (default 65536)",
         Number<std::size_t>(&ServerSettings::maxWaitingBytes, 4096, std::size_t{1} << 30)},
        {"--max-rooms", "N", "rooms at most (default 5000)",
         Number<std::size_t>(&ServerSettings::maxRooms, 1, 1'000'000)},
        {"--max-players", "N", "players a room may be created for, at most (default 16)",
         Number<int>(&ServerSettings::maxPlayersPerRoom, 1, 4095)},
        {"--max-message-bytes", "N", "bytes of one message (default 4096)",
         WireNumber<std::size_t>(&WireLimits::maxMessageBytes, 64, 1 << 20)},
        {"--max-name-length", "N", "bytes of a nickname, room, template or method name (default 64)",
         WireNumber<std::size_t>(&WireLimits::maxNameLength, 1, 4096)},
        {"--max-key-length", "N", "bytes of a property key (default 32)",
         WireNumber<std::size_t>(&WireLimits::maxKeyLength, 1, 4096)},
        {"--max-value-bytes", "N", "bytes of a string value (default 1024)",
         WireNumber<std::size_t>(&WireLimits::maxStringBytes, 1, 1 << 20)},
        {"--max-table-entries", "N", "entries of one property update (default 64)",
         WireNumber<std::size_t>(&WireLimits::maxTableEntries, 1, 4096)},
        {"--max-properties", "N", "keys one player or room may hold (default 64)",
         Number<std::size_t>(&ServerSettings::maxStoredProperties, 1, 4096)},
        {"--max-property-bytes", "N", "encoded bytes of the table one player or room may hold (default 16384)",
         Number<std::size_t>(&ServerSettings::maxStoredPropertyBytes, 256, std::size_t{1} << 20)},
        {"--max-objects", "N", "networked objects of one room (default 512)",
         Number<std::size_t>(&ServerSettings::maxObjectsPerRoom, 1, 1'000'000)},
        {"--rate", "N", "messages per second one client may send, sustained (default 300)",
         Number<double>(&ServerSettings::messagesPerSecond, 1, 1e6)},
        {"--burst", "N", "messages one client may send in a burst (default 600)",
         Number<double>(&ServerSettings::messageBurst, 1, 1e6)},
        {"--byte-rate", "N", "bytes per second one client may send, sustained (default 524288)",
         Number<double>(&ServerSettings::bytesPerSecond, 1024, 1e9)},
        {"--byte-burst", "N", "bytes one client may send in a burst (default 1048576)",
         Number<double>(&ServerSettings::byteBurst, 4096, 1e9)},
        {"--strikes", "N", "bad messages within 10 s before a client is disconnected (default 20)",
         Number<int>(&ServerSettings::strikeLimit, 0, 1'000'000)},
        {"--timeout-ms", "MS", "a silent client is dropped after this (default 4000)",
         Number<int>(&ServerSettings::timeoutMs, 200, 600'000)},
        {"--status-interval", "S", "seconds between status lines, 0 for none (default 10)",
         [](ServerSettings& s, const std::string& v) {
             int seconds = 0;
             if (!ParseNumber(v, seconds, 0, 86'400)) return false;
             s.statusIntervalMs = seconds * 1000;
             return true;
         }},
        {"--redis", "HOST:PORT", "share one lobby with the other servers using this Redis (default: none)",
         [](ServerSettings& s, const std::string& v) {
             s.redis = ServerAddress::Parse(v);
             return s.redis.has_value();
         }},
        {"--advertise", "HOST:PORT", "where clients sent here by other servers reach this one (default: bind:port)",
         [](ServerSettings& s, const std::string& v) {
             s.advertise = ServerAddress::Parse(v);
             return s.advertise.has_value();
         }},
        {"--heartbeat-ms", "MS", "how often a server of a shared lobby tells Redis it is alive (default 1000)",
         Number<int>(&ServerSettings::heartbeatMs, 50, 60'000)},
        {"--heartbeat-ttl-ms", "MS", "a server of a shared lobby silent this long leaves it (default 3000)",
         Number<int>(&ServerSettings::heartbeatTtlMs, 100, 600'000)},
        {"--reservation-ms", "MS", "a place kept for a client sent to another server (default 10000)",
         Number<int>(&ServerSettings::reservationMs, 100, 600'000)},
        {"--redis-timeout-ms", "MS", "a Redis command's time-out, and a search's wait for the lobby (default 500)",
         Number<int>(&ServerSettings::redisTimeoutMs, 20, 60'000)},
        {"--quiet", nullptr, "do not log each connection and room", nullptr,
         [](ServerSettings& s) { s.logConnections = false; }},
    };
    return flags;
}

}  // namespace

ServerCommandLine::Result ServerCommandLine::Parse(const std::vector<std::string>& args) {
    Result r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            r.showHelp = true;
            continue;
        }
        const Flag* flag = nullptr;
        for (const auto& f : Flags())
            if (a == f.name) flag = &f;
        if (!flag) {
            r.error = "unknown option " + a;
            return r;
        }
        if (flag->toggle) {
            flag->toggle(r.settings);
            continue;
        }
        if (i + 1 >= args.size()) {
            r.error = a + " needs a value";
            return r;
        }
        const std::string& value = args[++i];
        if (!flag->apply(r.settings, value)) {
            r.error = "bad value for " + a + ": " + value;
            return r;
        }
    }
    if (r.settings.advertise && !r.settings.redis) r.error = "--advertise is only used with --redis";
    if (r.error.empty() && r.settings.heartbeatTtlMs <= r.settings.heartbeatMs)
        r.error = "--heartbeat-ttl-ms must be longer than --heartbeat-ms";
    return r;
}

std::string ServerCommandLine::Help() {
    std::string h =
        "usage: plonkwich-server [options]\n"
        "The Plonkwich room service: matchmaking and relay for the online versus mode.\n\n";
    for (const auto& f : Flags()) {
        std::string left = std::string("  ") + f.name + (f.meta ? std::string(" ") + f.meta : "");
        if (left.size() < 26) left.resize(26, ' ');
        h += left + " " + f.help + "\n";
    }
    h += "  --help                   this text\n";
    return h;
}

}  // namespace net
