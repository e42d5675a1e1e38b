// SPDX-License-Identifier: MIT
#include "platform/net/server/ServerRoom.h"

#include <algorithm>

#include "platform/net/server/ClientSession.h"

namespace net {

ServerRoom::ServerRoom(std::string name, RoomOptions options, std::uint64_t sequence)
    : _name(std::move(name)), _options(options), _sequence(sequence) {}

void ServerRoom::Add(ClientSession& session) {
    session.actor = _nextActor++;
    session.room = this;
    if (_members.empty()) _masterActor = session.actor;
    _members.push_back(&session);
}

void ServerRoom::Remove(ClientSession& session) {
    const std::int32_t actor = session.actor;
    _members.erase(std::remove(_members.begin(), _members.end(), &session), _members.end());
    session.room = nullptr;
    session.actor = 0;
    for (auto it = _objects.begin(); it != _objects.end();) {
        if (it->second.owner == actor)
            it = _objects.erase(it);
        else
            ++it;
    }
    // The longest-present member takes over as host.
    if (actor == _masterActor) _masterActor = _members.empty() ? 0 : _members.front()->actor;
}

ClientSession* ServerRoom::Find(std::int32_t actor) const {
    for (auto* m : _members)
        if (m->actor == actor) return m;
    return nullptr;
}

const ObjectInfo* ServerRoom::ObjectOfView(std::uint32_t viewId) const {
    auto it = _objects.upper_bound(viewId);
    if (it == _objects.begin()) return nullptr;
    --it;
    const ObjectInfo& o = it->second;
    return viewId - o.objectId < o.viewCount ? &o : nullptr;
}

bool ServerRoom::AddObject(const ObjectInfo& object) {
    const std::uint64_t first = object.objectId;
    const std::uint64_t last = first + object.viewCount - 1;
    auto next = _objects.lower_bound(object.objectId);
    if (next != _objects.end() && next->first <= last) return false;
    if (next != _objects.begin()) {
        const ObjectInfo& prev = std::prev(next)->second;
        if (std::uint64_t{prev.objectId} + prev.viewCount > first) return false;
    }
    _objects.emplace(object.objectId, object);
    return true;
}

Joined ServerRoom::SnapshotFor(const ClientSession& joiner, bool created) const {
    Joined j;
    j.roomName = _name;
    j.created = created;
    j.actor = joiner.actor;
    j.masterActor = _masterActor;
    j.options = _options;
    j.roomProperties = properties;
    j.players.reserve(_members.size());
    for (const auto* m : _members) j.players.push_back(PlayerInfo{m->actor, m->nickname, m->properties});
    j.objects.reserve(_objects.size());
    for (const auto& [id, o] : _objects) j.objects.push_back(o);
    return j;
}

}  // namespace net
