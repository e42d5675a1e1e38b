// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/ServerAddress.h"

#include "platform/net/WireCodec.h"

namespace net {

// The room service's port unless told otherwise (also the embedded server's).
inline constexpr std::uint16_t DEFAULT_SERVER_PORT = 39741;

// Everything the server bounds, with defaults sized for two-player rooms at game rates.
// `plonkwich-server --help` lists the command-line names of these.
struct ServerSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = DEFAULT_SERVER_PORT;  // 0: any free port (tests)

    // Only clients of this game and version are served.
    std::string appId = PLONKWICH_APP_ID;
    std::string version = PLONKWICH_VERSION;

    std::size_t maxClients = 4000;  // ENet allows at most 4095 peers a host
    // Connections one source address may hold (players behind one router share an address).
    std::size_t maxClientsPerAddress = 32;
    // New connections one source address may open, per second and in a burst. Counted on the raw
    // datagram, before ENet gives the request a peer, so a flood of requests costs a hash look-up.
    double connectsPerSecond = 4;
    double connectBurst = 16;
    // Free connection slots kept ready above the highest in use (see RoomServer::FitPeerWindow).
    // A connection request beyond them waits for the client's retry, half a second later.
    std::size_t sparePeerSlots = 256;
    std::size_t maxRooms = 5000;
    int maxPlayersPerRoom = 16;
    std::size_t maxStoredProperties = 64;  // keys one player's or one room's table may hold
    // Encoded bytes one player's or one room's table may hold: it bounds every notice that carries
    // a whole table (a newcomer's properties, a late joiner's snapshot).
    std::size_t maxStoredPropertyBytes = 16 * 1024;
    std::size_t maxObjectsPerRoom = 512;
    std::uint32_t maxViewsPerObject = 64;
    WireLimits wire = ServerWireLimits();

    double messagesPerSecond = 300;  // sustained per client; the game sends about 40
    double messageBurst = 600;
    // Bytes per second per client, sustained and in a burst: with the receivers' backlog bound
    // below, a sender cannot burst more at a room than an attentive member can take in.
    double bytesPerSecond = 512 * 1024;
    double byteBurst = 1024 * 1024;
    int strikeLimit = 20;  // bad messages within the window before a client is disconnected
    int strikeWindowMs = 10'000;
    int timeoutMs = 4'000;       // a silent client is dropped (and reported as left) after this
    int helloTimeoutMs = 5'000;  // a client that never introduces itself is dropped after this
    // A client that stays in the lobby this long without joining a room is disconnected, so idle
    // connections cannot hold the server's places (0: never).
    int lobbyTimeoutMs = 300'000;
    // What may wait for one client that does not read (beyond its ENet window): past either bound
    // it is disconnected. Must hold a late joiner's snapshot of the largest room the limits allow.
    std::size_t maxQueuedBytes = 2 * 1024 * 1024;
    std::size_t maxQueuedMessages = 2048;
    // Incoming data ENet may hold for one client: unfinished messages and not yet handled ones.
    std::size_t maxWaitingBytes = 64 * 1024;
    // Several servers share one lobby through this Redis; without it the server is on its own.
    std::optional<ServerAddress> redis;
    // The address other servers send clients to (default: the bind address and port).
    std::optional<ServerAddress> advertise;
    int heartbeatMs = 1'000;      // how often a server tells Redis it is alive
    int heartbeatTtlMs = 3'000;   // a server silent this long leaves the lobby
    int reservationMs = 10'000;   // a place held for a client sent to another server
    // A Redis command's time-out, and what a search waits for the lobby's answer before it is
    // matched locally; a Redis slower than this counts as gone until it answers again.
    int redisTimeoutMs = 500;
    // Matchmaking requests one client may make of the shared lobby, per second and in a burst:
    // each is a Redis call, which a client must not be able to make at its message rate.
    double lobbyRequestsPerSecond = 2;
    double lobbyRequestBurst = 6;

    int statusIntervalMs = 10'000;
    int lobbyStatsIntervalMs = 2'000;
    bool logConnections = true;

    static WireLimits ServerWireLimits() {
        WireLimits w;
        w.maxMessageBytes = 4096;
        w.maxNameLength = 64;
        w.maxKeyLength = 32;
        w.maxStringBytes = 1024;
        w.maxTableEntries = 64;
        w.maxListEntries = 256;
        w.maxStreamValues = 64;
        return w;
    }
};

}  // namespace net
