// SPDX-License-Identifier: MIT
#include "platform/net/server/ServerRoom.h"

#include <algorithm>
#include <cctype>

#include "platform/net/WireCodec.h"
#include "platform/net/server/ClientSession.h"

namespace net {

ServerRoom::ServerRoom(std::string name, RoomOptions options, std::uint64_t sequence)
    : name_(std::move(name)), options_(options), sequence_(sequence) {}

std::string ServerRoom::Folded(const std::string& name) {
    std::string s = name;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void ServerRoom::Add(ClientSession& session) {
    session.actor = nextActor_++;
    session.room = this;
    if (members_.empty()) masterActor_ = session.actor;
    members_.push_back(&session);
}

void ServerRoom::Remove(ClientSession& session) {
    const std::int32_t actor = session.actor;
    members_.erase(std::remove(members_.begin(), members_.end(), &session), members_.end());
    session.room = nullptr;
    session.actor = 0;
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->second.owner == actor)
            it = objects_.erase(it);
        else
            ++it;
    }
    // The longest-present member takes over as host.
    if (actor == masterActor_) masterActor_ = members_.empty() ? 0 : members_.front()->actor;
}

ClientSession* ServerRoom::Find(std::int32_t actor) const {
    for (auto* m : members_)
        if (m->actor == actor) return m;
    return nullptr;
}

const ObjectInfo* ServerRoom::ObjectOfView(std::uint32_t viewId) const {
    auto it = objects_.upper_bound(viewId);
    if (it == objects_.begin()) return nullptr;
    --it;
    const ObjectInfo& o = it->second;
    return viewId - o.objectId < o.viewCount ? &o : nullptr;
}

bool ServerRoom::AddObject(const ObjectInfo& object) {
    const std::uint64_t first = object.objectId;
    const std::uint64_t last = first + object.viewCount - 1;
    auto next = objects_.lower_bound(object.objectId);
    if (next != objects_.end() && next->first <= last) return false;
    if (next != objects_.begin()) {
        const ObjectInfo& prev = std::prev(next)->second;
        if (std::uint64_t{prev.objectId} + prev.viewCount > first) return false;
    }
    objects_.emplace(object.objectId, object);
    return true;
}

std::vector<Message> ServerRoom::SnapshotFor(const ClientSession& joiner, bool created,
                                             std::size_t pieceBytes) const {
    Joined j;
    j.roomName = name_;
    j.created = created;
    j.actor = joiner.actor;
    j.masterActor = masterActor_;
    j.options = options_;
    j.roomProperties = properties;
    std::vector<std::uint8_t> scratch;
    auto sizeOf = [&](const Message& m) {
        WireCodec::Encode(m, scratch);
        return scratch.size();
    };
    std::size_t used = sizeOf(j);
    std::vector<JoinedPart> parts;
    bool pieceEmpty = false;  // the Joined carries the room's own table
    // Players and objects fill the Joined first, then one part after another.
    auto roomFor = [&](std::size_t bytes) {
        if (used + bytes > pieceBytes && !pieceEmpty) {
            parts.emplace_back();
            used = 8;
        }
        used += bytes;
        pieceEmpty = false;
    };
    for (const auto* m : members_) {
        PlayerInfo p{m->actor, m->nickname, m->properties};
        roomFor(sizeOf(PlayerEntered{p}));
        (parts.empty() ? j.players : parts.back().players).push_back(std::move(p));
    }
    for (const auto& [id, o] : objects_) {
        roomFor(sizeOf(Instantiated{o}));
        (parts.empty() ? j.objects : parts.back().objects).push_back(o);
    }
    j.partsToFollow = static_cast<std::uint32_t>(parts.size());
    std::vector<Message> pieces;
    pieces.reserve(parts.size() + 1);
    pieces.emplace_back(std::move(j));
    for (auto& p : parts) pieces.emplace_back(std::move(p));
    return pieces;
}

}  // namespace net
