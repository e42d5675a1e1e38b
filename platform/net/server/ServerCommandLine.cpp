// SPDX-License-Identifier: MIT
#include "platform/net/server/ServerCommandLine.h"

#include <functional>
#include <limits>
#include <utility>

#include "platform/engine/ParseNumber.h"
#include "platform/flags/FlagTable.h"

namespace net {
namespace {

using engine::ParseNumber;
using flags::FlagTable;

using SettingsApply = std::function<bool(ServerSettings&, const std::string&)>;

// A reader of one value into `s`.
FlagTable::Apply On(ServerSettings& s, SettingsApply apply) {
    return [&s, apply = std::move(apply)](const std::string& v) { return apply(s, v); };
}

template <class T>
SettingsApply Number(T ServerSettings::*field, T min, T max) {
    return [=](ServerSettings& s, const std::string& v) { return ParseNumber(v, s.*field, min, max); };
}

template <class T>
SettingsApply WireNumber(T WireLimits::*field, T min, T max) {
    return [=](ServerSettings& s, const std::string& v) { return ParseNumber(v, s.wire.*field, min, max); };
}

// The flags of the room service, read into `into`.
FlagTable Table(ServerSettings& into, bool& showHelp) {
    FlagTable t;
    t.Value("--port", "P", "UDP port to listen on (default 39741; 0 picks a free one)",
            On(into, Number<std::uint16_t>(&ServerSettings::port, 0, 65535)));
    t.Value("--bind", "ADDRESS", "address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)",
            On(into, [](ServerSettings& s, const std::string& v) {
                s.bindAddress = v;
                return !v.empty();
            }));
    t.Value("--max-clients", "N", "connected clients at most (default 4000, at most 4095)",
            On(into, Number<std::size_t>(&ServerSettings::maxClients, 1, 4095)));
    t.Value("--max-per-address", "N", "connections one source address may hold (default 32)",
            On(into, Number<std::size_t>(&ServerSettings::maxClientsPerAddress, 1, 4095)));
    t.Value("--connects-per-second", "N", "new connections one source address may open a second (default 4)",
            On(into, Number<double>(&ServerSettings::connectsPerSecond, 0.01, 1e6)));
    t.Value("--connect-burst", "N", "new connections one source address may open at once (default 16)",
            On(into, Number<double>(&ServerSettings::connectBurst, 1, 1e6)));
    t.Value("--lobby-timeout", "S",
            "seconds a client may stay connected outside a room, 0 for ever (default 300)",
            On(into, [](ServerSettings& s, const std::string& v) {
                int seconds = 0;
                if (!ParseNumber(v, seconds, 0, 86'400)) return false;
                s.lobbyTimeoutMs = seconds * 1000;
                return true;
            }));
    t.Value("--max-queued-bytes", "N",
            "bytes that may wait for a client that does not keep up (default 2097152)",
            On(into, Number<std::size_t>(&ServerSettings::maxQueuedBytes, 4096, std::size_t{1} << 30)));
    t.Value("--max-queued-messages", "N",
            "messages that may wait for a client that does not keep up (default 2048)",
            On(into, Number<std::size_t>(&ServerSettings::maxQueuedMessages, 16, 1'000'000)));
    t.Value("--max-waiting-bytes", "N",
            "incoming bytes ENet may hold for a client, unfinished messages included (default 65536)",
            On(into, Number<std::size_t>(&ServerSettings::maxWaitingBytes, 4096, std::size_t{1} << 30)));
    t.Value("--max-rooms", "N", "rooms at most (default 5000)",
            On(into, Number<std::size_t>(&ServerSettings::maxRooms, 1, 1'000'000)));
    t.Value("--max-players", "N", "players a room may be created for, at most (default 16)",
            On(into, Number<int>(&ServerSettings::maxPlayersPerRoom, 1, 4095)));
    t.Value("--max-message-bytes", "N", "bytes of one message (default 4096)",
            On(into, WireNumber<std::size_t>(&WireLimits::maxMessageBytes, 64, 1 << 20)));
    t.Value("--max-name-length", "N", "bytes of a nickname, room, template or method name (default 64)",
            On(into, WireNumber<std::size_t>(&WireLimits::maxNameLength, 1, 4096)));
    t.Value("--max-key-length", "N", "bytes of a property key (default 32)",
            On(into, WireNumber<std::size_t>(&WireLimits::maxKeyLength, 1, 4096)));
    t.Value("--max-value-bytes", "N", "bytes of a string value (default 1024)",
            On(into, WireNumber<std::size_t>(&WireLimits::maxStringBytes, 1, 1 << 20)));
    t.Value("--max-table-entries", "N", "entries of one property update (default 64)",
            On(into, WireNumber<std::size_t>(&WireLimits::maxTableEntries, 1, 4096)));
    t.Value("--max-properties", "N", "keys one player or room may hold (default 64)",
            On(into, Number<std::size_t>(&ServerSettings::maxStoredProperties, 1, 4096)));
    t.Value(
        "--max-property-bytes", "N", "encoded bytes of the table one player or room may hold (default 16384)",
        On(into, Number<std::size_t>(&ServerSettings::maxStoredPropertyBytes, 256, std::size_t{1} << 20)));
    t.Value("--max-objects", "N", "networked objects of one room (default 512)",
            On(into, Number<std::size_t>(&ServerSettings::maxObjectsPerRoom, 1, 1'000'000)));
    t.Value("--rate", "N", "messages per second one client may send, sustained (default 300)",
            On(into, Number<double>(&ServerSettings::messagesPerSecond, 1, 1e6)));
    t.Value("--burst", "N", "messages one client may send in a burst (default 600)",
            On(into, Number<double>(&ServerSettings::messageBurst, 1, 1e6)));
    t.Value("--byte-rate", "N", "bytes per second one client may send, sustained (default 524288)",
            On(into, Number<double>(&ServerSettings::bytesPerSecond, 1024, 1e9)));
    t.Value("--byte-burst", "N", "bytes one client may send in a burst (default 1048576)",
            On(into, Number<double>(&ServerSettings::byteBurst, 4096, 1e9)));
    t.Value("--strikes", "N", "bad messages within 10 s before a client is disconnected (default 20)",
            On(into, Number<int>(&ServerSettings::strikeLimit, 0, 1'000'000)));
    t.Value("--timeout-ms", "MS", "a silent client is dropped after this (default 4000)",
            On(into, Number<int>(&ServerSettings::timeoutMs, 200, 600'000)));
    t.Value("--status-interval", "S", "seconds between status lines, 0 for none (default 10)",
            On(into, [](ServerSettings& s, const std::string& v) {
                int seconds = 0;
                if (!ParseNumber(v, seconds, 0, 86'400)) return false;
                s.statusIntervalMs = seconds * 1000;
                return true;
            }));
    t.Value("--redis", "HOST:PORT", "share one lobby with the other servers using this Redis (default: none)",
            On(into, [](ServerSettings& s, const std::string& v) {
                s.redis = ServerAddress::Parse(v);
                return s.redis.has_value();
            }));
    t.Value("--advertise", "HOST:PORT",
            "where clients sent here by other servers reach this one (default: bind:port)",
            On(into, [](ServerSettings& s, const std::string& v) {
                s.advertise = ServerAddress::Parse(v);
                return s.advertise.has_value();
            }));
    t.Value("--heartbeat-ms", "MS",
            "how often a server of a shared lobby tells Redis it is alive (default 1000)",
            On(into, Number<int>(&ServerSettings::heartbeatMs, 50, 60'000)));
    t.Value("--heartbeat-ttl-ms", "MS",
            "a server of a shared lobby silent this long leaves it (default 3000)",
            On(into, Number<int>(&ServerSettings::heartbeatTtlMs, 100, 600'000)));
    t.Value("--reservation-ms", "MS", "a place kept for a client sent to another server (default 10000)",
            On(into, Number<int>(&ServerSettings::reservationMs, 100, 600'000)));
    t.Value("--redis-timeout-ms", "MS",
            "a Redis command's time-out, and a search's wait for the lobby (default 500)",
            On(into, Number<int>(&ServerSettings::redisTimeoutMs, 20, 60'000)));
    t.Switch("--quiet", "do not log each connection and room", [&into] { into.logConnections = false; });
    // Help does not end the parse: a bad flag after it is still reported.
    t.Switch("--help", "this text", [&showHelp] { showHelp = true; }).Alias("-h");
    return t;
}

}  // namespace

ServerCommandLine::Result ServerCommandLine::Parse(const std::vector<std::string>& args) {
    Result r;
    const auto parsed = Table(r.settings, r.showHelp).Parse(args);
    if (parsed.error) {
        r.error = parsed.error->Message();
        return r;
    }
    if (r.settings.advertise && !r.settings.redis) r.error = "--advertise is only used with --redis";
    if (r.error.empty() && r.settings.heartbeatTtlMs <= r.settings.heartbeatMs)
        r.error = "--heartbeat-ttl-ms must be longer than --heartbeat-ms";
    return r;
}

std::string ServerCommandLine::Help() {
    ServerSettings unused;
    bool showHelp = false;
    return "usage: plonkwich-server [options]\n"
           "The Plonkwich room service: matchmaking and relay for the online versus mode.\n\n" +
           Table(unused, showHelp).Help();
}

}  // namespace net
