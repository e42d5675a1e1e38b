// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/net/Protocol.h"

namespace net {

class ClientSession;

// One room on the server: its members in join order, host, properties and networked objects.
class ServerRoom {
public:
    ServerRoom(std::string name, RoomOptions options, std::uint64_t sequence);

    // Room names compare without regard to letter case: a room is found, here and in the shared
    // lobby, by its name folded to lower case.
    static std::string Folded(const std::string& name);

    const std::string& name() const { return name_; }
    const RoomOptions& options() const { return options_; }
    std::uint64_t sequence() const { return sequence_; }  // creation order, for random matchmaking
    const std::vector<ClientSession*>& members() const { return members_; }
    std::int32_t masterActor() const { return masterActor_; }

    bool IsFull() const { return static_cast<int>(members_.size()) >= options_.maxPlayers; }
    bool CanJoin() const { return options_.open && !IsFull() && nextActor_ <= MAX_ACTOR_NUMBER; }
    bool empty() const { return members_.empty(); }
    void SetOpen(bool open) { options_.open = open; }

    // Gives the session its actor number; the first member is the host.
    void Add(ClientSession& session);
    // Removes the member and the objects it owns; hands the host role on if it was the host.
    void Remove(ClientSession& session);
    ClientSession* Find(std::int32_t actor) const;

    PropertyTable properties;
    bool named = false;  // made by name (a friend code), not a made-up one: the shared lobby registers it

    const std::map<std::uint32_t, ObjectInfo>& objects() const { return objects_; }
    // The object whose range of views holds `viewId`, if any.
    const ObjectInfo* ObjectOfView(std::uint32_t viewId) const;
    // False if the identities overlap an object already here.
    bool AddObject(const ObjectInfo& object);
    bool RemoveObject(std::uint32_t objectId) { return objects_.erase(objectId) > 0; }
    void RemoveAllObjects() { objects_.clear(); }

    // The room as a joiner finds it: a Joined, then as many JoinedPart as keep each message within
    // about `pieceBytes` (one player whose table is larger goes alone in a piece).
    std::vector<Message> SnapshotFor(const ClientSession& joiner, bool created, std::size_t pieceBytes) const;

private:
    std::string name_;
    RoomOptions options_;
    std::uint64_t sequence_;
    std::vector<ClientSession*> members_;
    std::int32_t masterActor_ = 0;
    std::int32_t nextActor_ = 1;
    std::map<std::uint32_t, ObjectInfo> objects_;
};

}  // namespace net
