// SPDX-License-Identifier: MIT
#include "platform/engine/Random.h"

namespace engine {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(12345u);
    return gen;
}
}  // namespace

void Random::InitState(uint32_t seed) {
    Gen().seed(seed);
}
std::mt19937& Random::generator() {
    return Gen();
}

int Random::RangeOf(std::mt19937& gen, int a, int b) {
    if (b <= a) return a;
    std::uniform_int_distribution<int64_t> d(a, static_cast<int64_t>(b) - 1);
    return static_cast<int>(d(gen));
}

float Random::ValueOf(std::mt19937& gen) {
    // 2^24 + 1 evenly spaced values from 0 to 1 inclusive, so both ends can come up.
    constexpr uint32_t steps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, steps);
    return static_cast<float>(d(gen)) / static_cast<float>(steps);
}

int Random::Range(int a, int b) {
    return RangeOf(Gen(), a, b);
}

float Random::value() {
    return ValueOf(Gen());
}

float Random::Range(float a, float b) {
    return a + (b - a) * value();
}

}  // namespace engine
