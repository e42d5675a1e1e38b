// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ReplayCodec.h"

using engine::Replay;
using engine::ReplayCodec;

namespace {

// A long game's worth: a paced window's one delta for most frames, a few stalls, inputs spread out.
Replay LongGame(int ingredients) {
    Replay r;
    r.release = 60;
    r.simulation = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    r.seed = 0xdeadbeef;
    r.width = 540;
    r.height = 960;
    r.carried = {7, 1};
    const int frames = ingredients * 4 * 60;
    for (int i = 0; i < frames; ++i) r.deltas.push_back(i % 997 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f);
    for (int i = 0; i < ingredients; ++i) {
        Replay::Input in;
        in.frame = static_cast<uint32_t>(i * 240 + 100 + i % 7);
        in.code = 1;
        r.inputs.push_back(in);
    }
    Replay::Input swipe;
    swipe.frame = static_cast<uint32_t>(frames - 1);
    swipe.code = 6;
    swipe.argCount = 2;
    swipe.args = {-300, 1200};
    r.inputs.push_back(swipe);
    r.score = ingredients;
    r.burgerHeight = ingredients / 2;
    r.continued = true;
    return r;
}

std::string Bytes(const Replay& r) {
    auto b = ReplayCodec::Encode(r);
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(ReplayCodecTest, RoundTripsAndStaysSmall) {
    for (int n : {10, 50, 100}) {
        Replay r = LongGame(n);
        auto bytes = ReplayCodec::Encode(r);
        auto back = ReplayCodec::Decode(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, r);
        EXPECT_LT(bytes.size(), 4096u) << n << " ingredients";
    }
}

TEST(ReplayCodecTest, RefusesDamagedOrForeignFiles) {
    const std::string good = Bytes(LongGame(10));
    struct Case {
        const char* what;
        std::function<std::string()> make;
        const char* reason;
    };
    auto withReplay = [](std::function<void(Replay&)> change) {
        return [change] {
            Replay r = LongGame(10);
            change(r);
            // Written past Valid: the codec writes what it is given, the reader must refuse it.
            return Bytes(r);
        };
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::string(); }, "not a Plonkwich replay"},
        {"another file", [] { return std::string("\x89PNG\r\n\x1a\n0000000000"); }, "not a Plonkwich replay"},
        {"a later format", [&] { std::string s = good; s[4] = 9; return s; }, "format 9"},
        {"cut short", [&] { return good.substr(0, good.size() / 2); }, "damaged"},
        {"one bit flipped", [&] { std::string s = good; s[30] ^= 4; return s; }, "damaged"},
        {"too large", [] { return std::string(ReplayCodec::MAX_BYTES + 1, 'P'); }, "too large"},
        {"a frame of a second", withReplay([](Replay& r) { r.deltas[5] = 1.0f; }), "lasts too long"},
        {"a frame of no time", withReplay([](Replay& r) { r.deltas[5] = 0.0f; }), "lasts too long"},
        {"a frame of NaN", withReplay([](Replay& r) { r.deltas[5] = std::nanf("1"); }), "lasts too long"},
        {"an input after the end", withReplay([](Replay& r) { r.inputs.back().frame = 1u << 20; }), "damaged"},
        {"an input of no kind", withReplay([](Replay& r) { r.inputs[0].code = 0; }), "not one the game knows"},
        {"a tiny window", withReplay([](Replay& r) { r.width = 2; }), "window size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ReplayCodec::Decode(c.make(), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ReplayCodecTest, HexNamesTheSimulation) {
    std::array<uint8_t, 16> id{0x00, 0xab, 0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(ReplayCodec::FromHex(ReplayCodec::Hex(id)), id);
    EXPECT_FALSE(ReplayCodec::FromHex("00ab"));
    EXPECT_FALSE(ReplayCodec::FromHex(std::string(32, 'g')));
}
