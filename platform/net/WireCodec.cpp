// SPDX-License-Identifier: MIT
#include "platform/net/WireCodec.h"

#define MSGPACK_NO_BOOST
#include <cstring>
#include <limits>
#include <msgpack.hpp>
#include <type_traits>

namespace net {
namespace {

struct VectorBuffer {
    std::vector<std::uint8_t>* out;
    void write(const char* data, std::size_t size) {
        out->insert(out->end(), reinterpret_cast<const std::uint8_t*>(data),
                    reinterpret_cast<const std::uint8_t*>(data) + size);
    }
};

// ---------------------------------------------------------------- encoding
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : buffer_{&out}, pk_(buffer_) {}

    void Begin(MessageType type, std::uint32_t fields) {
        pk_.pack_array(fields + 1);
        pk_.pack_uint8(static_cast<std::uint8_t>(type));
    }
    void Put(bool b) { b ? pk_.pack_true() : pk_.pack_false(); }
    void Put(std::int32_t i) { pk_.pack_int32(i); }
    void Put(std::uint32_t u) { pk_.pack_uint32(u); }
    void Put(std::uint8_t u) { pk_.pack_uint8(u); }
    // msgpack-cxx packs an integral float as an integer; the wire keeps the kind a device wrote,
    // so floats are written as float32 by hand.
    void Put(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        const char raw[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
                             static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                             static_cast<char>(bits)};
        buffer_.write(raw, sizeof raw);
    }
    void PutDouble(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        char raw[9];
        raw[0] = static_cast<char>(0xcb);
        for (int i = 0; i < 8; ++i) raw[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
        buffer_.write(raw, sizeof raw);
    }
    void Put(const std::string& s) {
        pk_.pack_str(static_cast<std::uint32_t>(s.size())).pack_str_body(s.data(), s.size());
    }
    void Put(ErrorCode c) { pk_.pack_int32(static_cast<std::int32_t>(c)); }
    void Put(const Value& v) {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    pk_.pack_nil();
                else if constexpr (std::is_same_v<T, bool>)
                    Put(x);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    pk_.pack_int64(x);
                else if constexpr (std::is_same_v<T, float>)
                    Put(x);
                else if constexpr (std::is_same_v<T, double>)
                    PutDouble(x);
                else
                    Put(x);
            },
            v.storage());
    }
    void Put(const PropertyTable& t) {
        pk_.pack_map(static_cast<std::uint32_t>(t.size()));
        for (const auto& [k, v] : t) {
            Put(k);
            Put(v);
        }
    }
    void Put(const Vec3f& p) {
        pk_.pack_array(3);
        Put(p.x), Put(p.y), Put(p.z);
    }
    void Put(const RoomOptions& o) {
        pk_.pack_array(3);
        Put(o.maxPlayers), Put(o.visible), Put(o.open);
    }
    void Put(const PlayerInfo& p) {
        pk_.pack_array(3);
        Put(p.actor), Put(p.nickname), Put(p.properties);
    }
    void Put(const ObjectInfo& o) {
        pk_.pack_array(6);
        Put(o.objectId), Put(o.viewCount), Put(o.owner), Put(o.templateName), Put(o.position),
            Put(o.rotation);
    }
    void Put(const StreamEntry& e) {
        pk_.pack_array(2);
        Put(e.viewId);
        Put(e.values);
    }
    template <class T>
    void Put(const std::vector<T>& list) {
        pk_.pack_array(static_cast<std::uint32_t>(list.size()));
        for (const auto& x : list) Put(x);
    }
    template <class... T>
    void Fields(MessageType type, const T&... fields) {
        Begin(type, sizeof...(T));
        (Put(fields), ...);
    }

private:
    VectorBuffer buffer_;
    msgpack::packer<VectorBuffer> pk_;
};

struct EncodeVisitor {
    Writer& w;
    void operator()(const Hello& m) { w.Fields(MessageType::Hello, m.appId, m.version, m.nickname); }
    void operator()(const SetNickname& m) { w.Fields(MessageType::SetNickname, m.nickname); }
    void operator()(const JoinRandomRoom&) { w.Fields(MessageType::JoinRandomRoom); }
    void operator()(const CreateRoom& m) { w.Fields(MessageType::CreateRoom, m.name, m.options); }
    void operator()(const JoinOrCreateRoom& m) { w.Fields(MessageType::JoinOrCreateRoom, m.name, m.options); }
    void operator()(const LeaveRoom&) { w.Fields(MessageType::LeaveRoom); }
    void operator()(const SetPlayerProperties& m) {
        w.Fields(MessageType::SetPlayerProperties, m.actor, m.properties);
    }
    void operator()(const SetRoomProperties& m) { w.Fields(MessageType::SetRoomProperties, m.properties); }
    void operator()(const SetRoomOpen& m) { w.Fields(MessageType::SetRoomOpen, m.open); }
    void operator()(const Rpc& m) { w.Fields(MessageType::Rpc, m.viewId, m.method, m.argument); }
    void operator()(const RaiseEvent& m) { w.Fields(MessageType::RaiseEvent, m.code, m.payload); }
    void operator()(const Instantiate& m) { w.Fields(MessageType::Instantiate, m.object); }
    void operator()(const Destroy& m) { w.Fields(MessageType::Destroy, m.objectId); }
    void operator()(const DestroyAll&) { w.Fields(MessageType::DestroyAll); }
    void operator()(const Streams& m) { w.Fields(MessageType::Streams, m.entries); }
    void operator()(const ConnectedToMaster& m) { w.Fields(MessageType::ConnectedToMaster, m.roomsInUse); }
    void operator()(const Refused& m) { w.Fields(MessageType::Refused, m.reason); }
    void operator()(const JoinRandomFailed& m) { w.Fields(MessageType::JoinRandomFailed, m.code, m.message); }
    void operator()(const CreateRoomFailed& m) { w.Fields(MessageType::CreateRoomFailed, m.code, m.message); }
    void operator()(const JoinRoomFailed& m) { w.Fields(MessageType::JoinRoomFailed, m.code, m.message); }
    void operator()(const OperationRefused& m) { w.Fields(MessageType::OperationRefused, m.code, m.message); }
    void operator()(const Joined& m) {
        w.Fields(MessageType::Joined, m.roomName, m.created, m.actor, m.masterActor, m.options,
                 m.roomProperties, m.players, m.objects, m.partsToFollow);
    }
    void operator()(const JoinedPart& m) { w.Fields(MessageType::JoinedPart, m.players, m.objects); }
    void operator()(const JoinReserved& m) { w.Fields(MessageType::JoinReserved, m.token); }
    void operator()(const Redirect& m) { w.Fields(MessageType::Redirect, m.address, m.token); }
    void operator()(const PlayerEntered& m) { w.Fields(MessageType::PlayerEntered, m.player); }
    void operator()(const PlayerLeft& m) { w.Fields(MessageType::PlayerLeft, m.actor, m.masterActor); }
    void operator()(const PlayerPropertiesChanged& m) {
        w.Fields(MessageType::PlayerPropertiesChanged, m.actor, m.properties);
    }
    void operator()(const RoomPropertiesChanged& m) {
        w.Fields(MessageType::RoomPropertiesChanged, m.sender, m.properties);
    }
    void operator()(const RoomOpenChanged& m) { w.Fields(MessageType::RoomOpenChanged, m.sender, m.open); }
    void operator()(const RpcCalled& m) {
        w.Fields(MessageType::RpcCalled, m.sender, m.call.viewId, m.call.method, m.call.argument);
    }
    void operator()(const EventRaised& m) {
        w.Fields(MessageType::EventRaised, m.sender, m.event.code, m.event.payload);
    }
    void operator()(const Instantiated& m) { w.Fields(MessageType::Instantiated, m.object); }
    void operator()(const Destroyed& m) { w.Fields(MessageType::Destroyed, m.sender, m.objectId); }
    void operator()(const DestroyedAll& m) { w.Fields(MessageType::DestroyedAll, m.sender); }
    void operator()(const StreamsRelayed& m) { w.Fields(MessageType::StreamsRelayed, m.sender, m.entries); }
    void operator()(const NicknameChanged& m) { w.Fields(MessageType::NicknameChanged, m.actor, m.nickname); }
    void operator()(const LobbyStats& m) { w.Fields(MessageType::LobbyStats, m.roomsInUse); }
};

// ---------------------------------------------------------------- decoding
struct DecodeError {
    std::string what;
};

class Reader {
public:
    Reader(const msgpack::object& array, const WireLimits& limits) : limits_(limits) {
        if (array.type != msgpack::type::ARRAY) throw DecodeError{"not an array"};
        items_ = array.via.array.ptr;
        count_ = array.via.array.size;
    }

    void ExpectFields(std::uint32_t fields) const {
        if (count_ != fields + 1) throw DecodeError{"wrong number of fields"};
    }
    const msgpack::object& Next() {
        if (index_ >= count_) throw DecodeError{"missing field"};
        return items_[index_++];
    }

    static std::int64_t Integer(const msgpack::object& o, std::int64_t lo, std::int64_t hi,
                                const char* what) {
        std::int64_t v;
        if (o.type == msgpack::type::POSITIVE_INTEGER) {
            if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw DecodeError{std::string(what) + " out of range"};
            v = static_cast<std::int64_t>(o.via.u64);
        } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
            v = o.via.i64;
        } else {
            throw DecodeError{std::string(what) + " is not an integer"};
        }
        if (v < lo || v > hi) throw DecodeError{std::string(what) + " out of range"};
        return v;
    }

    std::int32_t Int32(const char* what) {
        return static_cast<std::int32_t>(Integer(Next(), std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max(), what));
    }
    std::uint32_t UInt32(const char* what) {
        return static_cast<std::uint32_t>(
            Integer(Next(), 0, std::numeric_limits<std::uint32_t>::max(), what));
    }
    std::uint8_t UInt8(const char* what) { return static_cast<std::uint8_t>(Integer(Next(), 0, 255, what)); }
    bool Bool(const char* what) { return BoolOf(Next(), what); }
    static bool BoolOf(const msgpack::object& o, const char* what) {
        if (o.type != msgpack::type::BOOLEAN) throw DecodeError{std::string(what) + " is not a boolean"};
        return o.via.boolean;
    }
    static float FloatOf(const msgpack::object& o, const char* what) {
        if (o.type == msgpack::type::FLOAT32 || o.type == msgpack::type::FLOAT64)
            return static_cast<float>(o.via.f64);
        throw DecodeError{std::string(what) + " is not a number"};
    }
    float Float(const char* what) { return FloatOf(Next(), what); }
    std::string String(std::size_t maxBytes, const char* what) { return StringOf(Next(), maxBytes, what); }
    static std::string StringOf(const msgpack::object& o, std::size_t maxBytes, const char* what) {
        if (o.type != msgpack::type::STR) throw DecodeError{std::string(what) + " is not a string"};
        if (o.via.str.size > maxBytes) throw DecodeError{std::string(what) + " too long"};
        return std::string(o.via.str.ptr, o.via.str.size);
    }
    std::string Name(const char* what) { return String(limits_.maxNameLength, what); }
    ErrorCode Code() { return static_cast<ErrorCode>(Int32("code")); }

    Value ValueOf(const msgpack::object& o) const {
        switch (o.type) {
            case msgpack::type::NIL:
                return {};
            case msgpack::type::BOOLEAN:
                return Value(o.via.boolean);
            case msgpack::type::POSITIVE_INTEGER:
            case msgpack::type::NEGATIVE_INTEGER:
                return Value(Integer(o, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), "value"));
            case msgpack::type::FLOAT32:
                return Value(static_cast<float>(o.via.f64));
            case msgpack::type::FLOAT64:
                return Value(o.via.f64);
            case msgpack::type::STR:
                return Value(StringOf(o, limits_.maxStringBytes, "string value"));
            default:
                throw DecodeError{"unsupported value kind"};
        }
    }
    Value Val() { return ValueOf(Next()); }

    PropertyTable Table() { return TableOf(Next()); }
    PropertyTable TableOf(const msgpack::object& o) const {
        if (o.type != msgpack::type::MAP) throw DecodeError{"properties are not a table"};
        if (o.via.map.size > limits_.maxTableEntries) throw DecodeError{"too many properties"};
        PropertyTable t;
        for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
            const auto& kv = o.via.map.ptr[i];
            std::string key = StringOf(kv.key, limits_.maxKeyLength, "property key");
            if (key.empty()) throw DecodeError{"empty property key"};
            t.Set(std::move(key), ValueOf(kv.val));
        }
        return t;
    }

    // A nested array read with its own reader.
    Reader Sub(std::uint32_t fields, const char* what) {
        const auto& o = Next();
        if (o.type != msgpack::type::ARRAY || o.via.array.size != fields)
            throw DecodeError{std::string(what) + " is malformed"};
        Reader r(limits_);
        r.items_ = o.via.array.ptr;
        r.count_ = o.via.array.size;
        return r;
    }
    template <class F>
    void List(std::size_t maxEntries, const char* what, F&& each) {
        const auto& o = Next();
        if (o.type != msgpack::type::ARRAY) throw DecodeError{std::string(what) + " is not a list"};
        if (o.via.array.size > maxEntries) throw DecodeError{std::string("too many ") + what};
        for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
            Reader r(limits_);
            r.items_ = &o.via.array.ptr[i];
            r.count_ = 1;
            each(r);
        }
    }

    Vec3f Position() {
        Reader r = Sub(3, "position");
        Vec3f p;
        p.x = r.Float("x"), p.y = r.Float("y"), p.z = r.Float("z");
        return p;
    }
    RoomOptions Options() {
        Reader r = Sub(3, "room options");
        RoomOptions o;
        o.maxPlayers = r.Int32("max players");
        o.visible = r.Bool("visible");
        o.open = r.Bool("open");
        return o;
    }
    PlayerInfo Player() {
        Reader r = Sub(3, "player");
        PlayerInfo p;
        p.actor = r.Int32("actor");
        p.nickname = r.Name("nickname");
        p.properties = r.Table();
        return p;
    }
    ObjectInfo Object() {
        Reader r = Sub(6, "object");
        ObjectInfo o;
        o.objectId = r.UInt32("object id");
        o.viewCount = r.UInt32("view count");
        o.owner = r.Int32("owner");
        o.templateName = r.Name("template");
        o.position = r.Position();
        o.rotation = r.Float("rotation");
        return o;
    }
    std::vector<StreamEntry> StreamList() {
        std::vector<StreamEntry> entries;
        List(limits_.maxListEntries, "stream entries", [&](Reader& item) {
            Reader r = item.Sub(2, "stream entry");
            StreamEntry e;
            e.viewId = r.UInt32("view id");
            r.List(limits_.maxStreamValues, "stream values", [&](Reader& v) { e.values.push_back(v.Val()); });
            entries.push_back(std::move(e));
        });
        return entries;
    }

private:
    explicit Reader(const WireLimits& limits) : limits_(limits) {}

    const WireLimits& limits_;
    const msgpack::object* items_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t index_ = 0;
};

template <class F>
F Failure(Reader& r) {
    F f;
    r.ExpectFields(2);
    f.code = r.Code();
    f.message = r.String(1024, "message");
    return f;
}

Message DecodeMessage(const msgpack::object& root, const WireLimits& limits) {
    Reader r(root, limits);
    const auto type = static_cast<MessageType>(r.UInt8("message type"));
    switch (type) {
        case MessageType::Hello: {
            r.ExpectFields(3);
            Hello m;
            m.appId = r.Name("app id");
            m.version = r.Name("version");
            m.nickname = r.Name("nickname");
            return m;
        }
        case MessageType::SetNickname: {
            r.ExpectFields(1);
            return SetNickname{r.Name("nickname")};
        }
        case MessageType::JoinRandomRoom:
            r.ExpectFields(0);
            return JoinRandomRoom{};
        case MessageType::CreateRoom: {
            r.ExpectFields(2);
            CreateRoom m;
            m.name = r.Name("room name");
            m.options = r.Options();
            return m;
        }
        case MessageType::JoinOrCreateRoom: {
            r.ExpectFields(2);
            JoinOrCreateRoom m;
            m.name = r.Name("room name");
            m.options = r.Options();
            return m;
        }
        case MessageType::LeaveRoom:
            r.ExpectFields(0);
            return LeaveRoom{};
        case MessageType::SetPlayerProperties: {
            r.ExpectFields(2);
            SetPlayerProperties m;
            m.actor = r.Int32("actor");
            m.properties = r.Table();
            return m;
        }
        case MessageType::SetRoomProperties:
            r.ExpectFields(1);
            return SetRoomProperties{r.Table()};
        case MessageType::SetRoomOpen:
            r.ExpectFields(1);
            return SetRoomOpen{r.Bool("open")};
        case MessageType::Rpc: {
            r.ExpectFields(3);
            Rpc m;
            m.viewId = r.UInt32("view id");
            m.method = r.Name("method");
            m.argument = r.Int32("argument");
            return m;
        }
        case MessageType::RaiseEvent: {
            r.ExpectFields(2);
            RaiseEvent m;
            m.code = r.UInt8("event code");
            m.payload = r.Val();
            return m;
        }
        case MessageType::Instantiate:
            r.ExpectFields(1);
            return Instantiate{r.Object()};
        case MessageType::Destroy:
            r.ExpectFields(1);
            return Destroy{r.UInt32("object id")};
        case MessageType::DestroyAll:
            r.ExpectFields(0);
            return DestroyAll{};
        case MessageType::Streams:
            r.ExpectFields(1);
            return Streams{r.StreamList()};
        case MessageType::ConnectedToMaster:
            r.ExpectFields(1);
            return ConnectedToMaster{r.Int32("rooms")};
        case MessageType::Refused:
            r.ExpectFields(1);
            return Refused{r.String(1024, "reason")};
        case MessageType::JoinRandomFailed:
            return Failure<JoinRandomFailed>(r);
        case MessageType::CreateRoomFailed:
            return Failure<CreateRoomFailed>(r);
        case MessageType::JoinRoomFailed:
            return Failure<JoinRoomFailed>(r);
        case MessageType::OperationRefused:
            return Failure<OperationRefused>(r);
        case MessageType::Joined: {
            r.ExpectFields(9);
            Joined m;
            m.roomName = r.Name("room name");
            m.created = r.Bool("created");
            m.actor = r.Int32("actor");
            m.masterActor = r.Int32("master");
            m.options = r.Options();
            m.roomProperties = r.Table();
            r.List(limits.maxListEntries, "players", [&](Reader& p) { m.players.push_back(p.Player()); });
            r.List(limits.maxListEntries, "objects", [&](Reader& o) { m.objects.push_back(o.Object()); });
            m.partsToFollow = r.UInt32("parts to follow");
            return m;
        }
        case MessageType::JoinedPart: {
            r.ExpectFields(2);
            JoinedPart m;
            r.List(limits.maxListEntries, "players", [&](Reader& p) { m.players.push_back(p.Player()); });
            r.List(limits.maxListEntries, "objects", [&](Reader& o) { m.objects.push_back(o.Object()); });
            return m;
        }
        case MessageType::PlayerEntered:
            r.ExpectFields(1);
            return PlayerEntered{r.Player()};
        case MessageType::PlayerLeft: {
            r.ExpectFields(2);
            PlayerLeft m;
            m.actor = r.Int32("actor");
            m.masterActor = r.Int32("master");
            return m;
        }
        case MessageType::PlayerPropertiesChanged: {
            r.ExpectFields(2);
            PlayerPropertiesChanged m;
            m.actor = r.Int32("actor");
            m.properties = r.Table();
            return m;
        }
        case MessageType::RoomPropertiesChanged: {
            r.ExpectFields(2);
            RoomPropertiesChanged m;
            m.sender = r.Int32("sender");
            m.properties = r.Table();
            return m;
        }
        case MessageType::RoomOpenChanged: {
            r.ExpectFields(2);
            RoomOpenChanged m;
            m.sender = r.Int32("sender");
            m.open = r.Bool("open");
            return m;
        }
        case MessageType::RpcCalled: {
            r.ExpectFields(4);
            RpcCalled m;
            m.sender = r.Int32("sender");
            m.call.viewId = r.UInt32("view id");
            m.call.method = r.Name("method");
            m.call.argument = r.Int32("argument");
            return m;
        }
        case MessageType::EventRaised: {
            r.ExpectFields(3);
            EventRaised m;
            m.sender = r.Int32("sender");
            m.event.code = r.UInt8("event code");
            m.event.payload = r.Val();
            return m;
        }
        case MessageType::Instantiated:
            r.ExpectFields(1);
            return Instantiated{r.Object()};
        case MessageType::Destroyed: {
            r.ExpectFields(2);
            Destroyed m;
            m.sender = r.Int32("sender");
            m.objectId = r.UInt32("object id");
            return m;
        }
        case MessageType::DestroyedAll:
            r.ExpectFields(1);
            return DestroyedAll{r.Int32("sender")};
        case MessageType::StreamsRelayed: {
            r.ExpectFields(2);
            StreamsRelayed m;
            m.sender = r.Int32("sender");
            m.entries = r.StreamList();
            return m;
        }
        case MessageType::NicknameChanged: {
            r.ExpectFields(2);
            NicknameChanged m;
            m.actor = r.Int32("actor");
            m.nickname = r.Name("nickname");
            return m;
        }
        case MessageType::LobbyStats:
            r.ExpectFields(1);
            return LobbyStats{r.Int32("rooms")};
        case MessageType::JoinReserved:
            r.ExpectFields(1);
            return JoinReserved{r.Name("token")};
        case MessageType::Redirect: {
            r.ExpectFields(2);
            Redirect m;
            m.address = r.Name("address");
            m.token = r.Name("token");
            return m;
        }
    }
    throw DecodeError{"unknown message type"};
}

}  // namespace

void WireCodec::Encode(const Message& message, std::vector<std::uint8_t>& out) {
    out.clear();
    Writer w(out);
    std::visit(EncodeVisitor{w}, message);
}

std::vector<std::uint8_t> WireCodec::Encode(const Message& message) {
    std::vector<std::uint8_t> out;
    Encode(message, out);
    return out;
}

DecodeResult WireCodec::Decode(std::span<const std::uint8_t> bytes, const WireLimits& limits) {
    DecodeResult result;
    if (bytes.empty()) {
        result.error = "empty message";
        return result;
    }
    if (bytes.size() > limits.maxMessageBytes) {
        result.error = "message of " + std::to_string(bytes.size()) + " bytes is over the limit";
        return result;
    }
    // The parser's own limits stop a small message from claiming huge containers; nothing
    // we send nests deeper than five levels.
    const auto list = static_cast<std::size_t>(limits.maxListEntries);
    const msgpack::unpack_limit parseLimits(list, limits.maxTableEntries, limits.maxMessageBytes, 0, 0, 6);
    try {
        msgpack::zone zone;
        std::size_t offset = 0;
        const msgpack::object root = msgpack::unpack(zone, reinterpret_cast<const char*>(bytes.data()),
                                                     bytes.size(), offset, nullptr, nullptr, parseLimits);
        if (offset != bytes.size()) {
            result.error = "trailing bytes after the message";
            return result;
        }
        result.message = DecodeMessage(root, limits);
    } catch (const DecodeError& e) {
        result.error = e.what;
    } catch (const std::exception& e) {
        result.error = std::string("unreadable message: ") + e.what();
    }
    return result;
}

MessageType TypeOf(const Message& message) {
    return std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>)
                return MessageType::Hello;
            else if constexpr (std::is_same_v<T, SetNickname>)
                return MessageType::SetNickname;
            else if constexpr (std::is_same_v<T, JoinRandomRoom>)
                return MessageType::JoinRandomRoom;
            else if constexpr (std::is_same_v<T, CreateRoom>)
                return MessageType::CreateRoom;
            else if constexpr (std::is_same_v<T, JoinOrCreateRoom>)
                return MessageType::JoinOrCreateRoom;
            else if constexpr (std::is_same_v<T, LeaveRoom>)
                return MessageType::LeaveRoom;
            else if constexpr (std::is_same_v<T, SetPlayerProperties>)
                return MessageType::SetPlayerProperties;
            else if constexpr (std::is_same_v<T, SetRoomProperties>)
                return MessageType::SetRoomProperties;
            else if constexpr (std::is_same_v<T, SetRoomOpen>)
                return MessageType::SetRoomOpen;
            else if constexpr (std::is_same_v<T, Rpc>)
                return MessageType::Rpc;
            else if constexpr (std::is_same_v<T, RaiseEvent>)
                return MessageType::RaiseEvent;
            else if constexpr (std::is_same_v<T, Instantiate>)
                return MessageType::Instantiate;
            else if constexpr (std::is_same_v<T, Destroy>)
                return MessageType::Destroy;
            else if constexpr (std::is_same_v<T, DestroyAll>)
                return MessageType::DestroyAll;
            else if constexpr (std::is_same_v<T, Streams>)
                return MessageType::Streams;
            else if constexpr (std::is_same_v<T, ConnectedToMaster>)
                return MessageType::ConnectedToMaster;
            else if constexpr (std::is_same_v<T, Refused>)
                return MessageType::Refused;
            else if constexpr (std::is_same_v<T, JoinRandomFailed>)
                return MessageType::JoinRandomFailed;
            else if constexpr (std::is_same_v<T, CreateRoomFailed>)
                return MessageType::CreateRoomFailed;
            else if constexpr (std::is_same_v<T, JoinRoomFailed>)
                return MessageType::JoinRoomFailed;
            else if constexpr (std::is_same_v<T, Joined>)
                return MessageType::Joined;
            else if constexpr (std::is_same_v<T, PlayerEntered>)
                return MessageType::PlayerEntered;
            else if constexpr (std::is_same_v<T, PlayerLeft>)
                return MessageType::PlayerLeft;
            else if constexpr (std::is_same_v<T, PlayerPropertiesChanged>)
                return MessageType::PlayerPropertiesChanged;
            else if constexpr (std::is_same_v<T, RoomPropertiesChanged>)
                return MessageType::RoomPropertiesChanged;
            else if constexpr (std::is_same_v<T, RoomOpenChanged>)
                return MessageType::RoomOpenChanged;
            else if constexpr (std::is_same_v<T, RpcCalled>)
                return MessageType::RpcCalled;
            else if constexpr (std::is_same_v<T, EventRaised>)
                return MessageType::EventRaised;
            else if constexpr (std::is_same_v<T, Instantiated>)
                return MessageType::Instantiated;
            else if constexpr (std::is_same_v<T, Destroyed>)
                return MessageType::Destroyed;
            else if constexpr (std::is_same_v<T, DestroyedAll>)
                return MessageType::DestroyedAll;
            else if constexpr (std::is_same_v<T, StreamsRelayed>)
                return MessageType::StreamsRelayed;
            else if constexpr (std::is_same_v<T, NicknameChanged>)
                return MessageType::NicknameChanged;
            else if constexpr (std::is_same_v<T, LobbyStats>)
                return MessageType::LobbyStats;
            else if constexpr (std::is_same_v<T, JoinedPart>)
                return MessageType::JoinedPart;
            else if constexpr (std::is_same_v<T, JoinReserved>)
                return MessageType::JoinReserved;
            else if constexpr (std::is_same_v<T, Redirect>)
                return MessageType::Redirect;
            else
                return MessageType::OperationRefused;
        },
        message);
}

const char* TypeName(MessageType type) {
    switch (type) {
        case MessageType::Hello:
            return "Hello";
        case MessageType::SetNickname:
            return "SetNickname";
        case MessageType::JoinRandomRoom:
            return "JoinRandomRoom";
        case MessageType::CreateRoom:
            return "CreateRoom";
        case MessageType::JoinOrCreateRoom:
            return "JoinOrCreateRoom";
        case MessageType::LeaveRoom:
            return "LeaveRoom";
        case MessageType::SetPlayerProperties:
            return "SetPlayerProperties";
        case MessageType::SetRoomProperties:
            return "SetRoomProperties";
        case MessageType::SetRoomOpen:
            return "SetRoomOpen";
        case MessageType::Rpc:
            return "Rpc";
        case MessageType::RaiseEvent:
            return "RaiseEvent";
        case MessageType::Instantiate:
            return "Instantiate";
        case MessageType::Destroy:
            return "Destroy";
        case MessageType::DestroyAll:
            return "DestroyAll";
        case MessageType::Streams:
            return "Streams";
        case MessageType::ConnectedToMaster:
            return "ConnectedToMaster";
        case MessageType::Refused:
            return "Refused";
        case MessageType::JoinRandomFailed:
            return "JoinRandomFailed";
        case MessageType::CreateRoomFailed:
            return "CreateRoomFailed";
        case MessageType::JoinRoomFailed:
            return "JoinRoomFailed";
        case MessageType::Joined:
            return "Joined";
        case MessageType::PlayerEntered:
            return "PlayerEntered";
        case MessageType::PlayerLeft:
            return "PlayerLeft";
        case MessageType::PlayerPropertiesChanged:
            return "PlayerPropertiesChanged";
        case MessageType::RoomPropertiesChanged:
            return "RoomPropertiesChanged";
        case MessageType::RoomOpenChanged:
            return "RoomOpenChanged";
        case MessageType::RpcCalled:
            return "RpcCalled";
        case MessageType::EventRaised:
            return "EventRaised";
        case MessageType::Instantiated:
            return "Instantiated";
        case MessageType::Destroyed:
            return "Destroyed";
        case MessageType::DestroyedAll:
            return "DestroyedAll";
        case MessageType::StreamsRelayed:
            return "StreamsRelayed";
        case MessageType::NicknameChanged:
            return "NicknameChanged";
        case MessageType::LobbyStats:
            return "LobbyStats";
        case MessageType::OperationRefused:
            return "OperationRefused";
        case MessageType::JoinedPart:
            return "JoinedPart";
        case MessageType::JoinReserved:
            return "JoinReserved";
        case MessageType::Redirect:
            return "Redirect";
    }
    return "unknown";
}

const char* DisconnectText(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::None:
        case DisconnectReason::Refused:
            return "";
        case DisconnectReason::Abuse:
            return "the room service disconnected this client for sending bad messages";
        case DisconnectReason::Shutdown:
            return "the room service shut down";
        case DisconnectReason::NoHello:
            return "the room service gave up waiting for this client to introduce itself";
        case DisconnectReason::ServerFull:
            return "the room service is full; please try again later";
        case DisconnectReason::TooManyFromAddress:
            return "the room service is full for this network address; please try again later";
        case DisconnectReason::IdleInLobby:
            return "disconnected after a long time in the lobby without a game";
        case DisconnectReason::TooFarBehind:
            return "disconnected: this device fell too far behind the room's messages";
    }
    return "";
}

}  // namespace net
