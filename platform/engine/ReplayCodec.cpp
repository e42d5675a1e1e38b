// SPDX-License-Identifier: MIT
#include "platform/engine/ReplayCodec.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr uint8_t FLAG_CONTINUED = 1;

class Writer {
public:
    void Byte(uint8_t b) { out.push_back(b); }
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    void Signed(int64_t v) { Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> out;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool Byte(uint8_t& b) {
        if (pos_ >= in_.size()) return false;
        b = static_cast<uint8_t>(in_[pos_++]);
        return true;
    }
    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!Byte(b)) return false;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Signed(int64_t& v) {
        uint64_t u;
        if (!Varint(u)) return false;
        v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
        return true;
    }
    bool Bounded(uint64_t& v, uint64_t max) { return Varint(v) && v <= max; }
    bool Int32(int32_t& v) {
        int64_t w;
        if (!Signed(w) || w < INT32_MIN || w > INT32_MAX) return false;
        v = static_cast<int32_t>(w);
        return true;
    }
    bool U32(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            v |= static_cast<uint32_t>(b) << (8 * i);
        }
        return true;
    }
    size_t pos() const { return pos_; }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool DeltaInBounds(float dt) {
    return std::isfinite(dt) && dt >= ReplayCodec::MIN_DELTA && dt <= ReplayCodec::MAX_DELTA;
}

uint32_t Crc(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

}  // namespace

bool ReplayCodec::Valid(const Replay& r, std::string* error) {
    if (r.width < MIN_SIDE || r.width > MAX_SIDE || r.height < MIN_SIDE || r.height > MAX_SIDE)
        return Fail(error, "the replay's window size is out of range");
    if (r.carried.size() > MAX_CARRIED) return Fail(error, "the replay carries too many values");
    if (r.deltas.empty()) return Fail(error, "the replay has no frames");
    if (r.deltas.size() > MAX_FRAMES) return Fail(error, "the replay is longer than a game can be");
    if (r.inputs.size() > MAX_INPUTS) return Fail(error, "the replay has too many inputs");
    for (float dt : r.deltas)
        if (!DeltaInBounds(dt)) return Fail(error, "a frame of the replay lasts too long or too short a time");
    uint32_t last = 0;
    for (const Replay::Input& in : r.inputs) {
        if (in.frame < last || in.frame >= r.deltas.size())
            return Fail(error, "an input of the replay is out of its frames' order");
        if (in.code == 0 || in.code > 31 || in.argCount > Replay::MAX_INPUT_ARGS)
            return Fail(error, "an input of the replay is not one the game knows");
        for (int i = in.argCount; i < Replay::MAX_INPUT_ARGS; ++i)
            if (in.args[static_cast<size_t>(i)] != 0) return Fail(error, "an input of the replay is malformed");
        last = in.frame;
    }
    return true;
}

std::vector<uint8_t> ReplayCodec::Encode(const Replay& r) {
    Writer w;
    for (char c : MAGIC) w.Byte(static_cast<uint8_t>(c));
    w.Byte(FORMAT);
    w.Varint(r.release);
    for (uint8_t b : r.simulation) w.Byte(b);
    w.U32(r.seed);
    w.Varint(r.width);
    w.Varint(r.height);
    w.Varint(r.carried.size());
    for (int32_t v : r.carried) w.Signed(v);
    w.Signed(r.score);
    w.Signed(r.burgerHeight);
    w.Byte(r.continued ? FLAG_CONTINUED : 0);

    // Runs of equal deltas.
    std::vector<std::pair<uint32_t, uint32_t>> runs;  // (length, float bits)
    for (float dt : r.deltas) {
        uint32_t bits = std::bit_cast<uint32_t>(dt);
        if (!runs.empty() && runs.back().second == bits)
            ++runs.back().first;
        else
            runs.push_back({1, bits});
    }
    w.Varint(r.deltas.size());
    w.Varint(runs.size());
    int64_t prev = 0;
    for (auto [length, bits] : runs) {
        w.Varint(length);
        w.Signed(static_cast<int64_t>(bits) - prev);
        prev = bits;
    }

    w.Varint(r.inputs.size());
    uint32_t lastFrame = 0;
    for (const Replay::Input& in : r.inputs) {
        w.Varint(in.frame - lastFrame);
        lastFrame = in.frame;
        w.Byte(static_cast<uint8_t>(in.code | (in.argCount << 5)));
        for (int i = 0; i < in.argCount; ++i) w.Signed(in.args[static_cast<size_t>(i)]);
    }
    w.U32(Crc(w.out.data(), w.out.size()));
    return std::move(w.out);
}

std::optional<Replay> ReplayCodec::Decode(std::string_view bytes, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<Replay> {
        Fail(error, why);
        return std::nullopt;
    };
    if (bytes.size() > MAX_BYTES) return fail("the file is too large to be a replay");
    if (bytes.size() < sizeof(MAGIC) + 1 + 4 || std::memcmp(bytes.data(), MAGIC, sizeof(MAGIC)) != 0)
        return fail("this is not a Plonkwich replay");
    const uint8_t format = static_cast<uint8_t>(bytes[sizeof(MAGIC)]);
    if (format != FORMAT)
        return fail("the replay was written in format " + std::to_string(format) + ", which this game cannot read");
    const size_t body = bytes.size() - 4;
    Reader tail(bytes.substr(body));
    uint32_t stored = 0;
    tail.U32(stored);
    if (stored != Crc(reinterpret_cast<const uint8_t*>(bytes.data()), body))
        return fail("the replay is damaged (its check sum does not match)");

    Reader in(bytes.substr(0, body));
    const auto damaged = [&] { return fail("the replay is damaged or cut short"); };
    for (size_t i = 0; i < sizeof(MAGIC) + 1; ++i) {
        uint8_t skip;
        in.Byte(skip);
    }
    Replay r;
    uint64_t v = 0;
    if (!in.Bounded(v, UINT32_MAX)) return damaged();
    r.release = static_cast<uint32_t>(v);
    for (uint8_t& b : r.simulation)
        if (!in.Byte(b)) return damaged();
    if (!in.U32(r.seed)) return damaged();
    if (!in.Bounded(v, MAX_SIDE)) return damaged();
    r.width = static_cast<uint16_t>(v);
    if (!in.Bounded(v, MAX_SIDE)) return damaged();
    r.height = static_cast<uint16_t>(v);
    if (!in.Bounded(v, MAX_CARRIED)) return damaged();
    r.carried.resize(v);
    for (int32_t& c : r.carried)
        if (!in.Int32(c)) return damaged();
    uint8_t flags = 0;
    if (!in.Int32(r.score) || !in.Int32(r.burgerHeight) || !in.Byte(flags) || (flags & ~FLAG_CONTINUED))
        return damaged();
    r.continued = flags & FLAG_CONTINUED;

    uint64_t frames = 0, runCount = 0;
    if (!in.Bounded(frames, MAX_FRAMES) || !in.Bounded(runCount, frames)) return damaged();
    r.deltas.reserve(frames);
    int64_t bits = 0;
    for (uint64_t i = 0; i < runCount; ++i) {
        uint64_t length = 0;
        int64_t diff = 0;
        if (!in.Bounded(length, frames - r.deltas.size()) || length == 0 || !in.Signed(diff)) return damaged();
        bits += diff;
        if (bits < 0 || bits > UINT32_MAX) return damaged();
        float dt = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (!DeltaInBounds(dt)) return fail("a frame of the replay lasts too long or too short a time");
        r.deltas.insert(r.deltas.end(), length, dt);
    }
    if (r.deltas.size() != frames) return damaged();

    uint64_t inputCount = 0;
    if (!in.Bounded(inputCount, MAX_INPUTS)) return damaged();
    r.inputs.reserve(inputCount);
    uint64_t frame = 0;
    for (uint64_t i = 0; i < inputCount; ++i) {
        Replay::Input input;
        uint64_t step = 0;
        uint8_t head = 0;
        if (!in.Bounded(step, frames) || !in.Byte(head)) return damaged();
        frame += step;
        if (frame >= frames) return fail("an input of the replay is out of its frames' order");
        input.frame = static_cast<uint32_t>(frame);
        input.code = head & 31;
        input.argCount = head >> 5;
        if (input.code == 0 || input.argCount > Replay::MAX_INPUT_ARGS)
            return fail("an input of the replay is not one the game knows");
        for (int a = 0; a < input.argCount; ++a)
            if (!in.Int32(input.args[static_cast<size_t>(a)])) return damaged();
        r.inputs.push_back(input);
    }
    if (in.pos() != body) return damaged();
    if (!Valid(r, error)) return std::nullopt;
    return r;
}

std::string ReplayCodec::Hex(const std::array<uint8_t, 16>& id) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : id) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::optional<std::array<uint8_t, 16>> ReplayCodec::FromHex(std::string_view hex) {
    if (hex.size() != 32) return std::nullopt;
    std::array<uint8_t, 16> id{};
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < 16; ++i) {
        int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        id[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return id;
}

}  // namespace engine
