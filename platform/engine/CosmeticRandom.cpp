// SPDX-License-Identifier: MIT
#include "platform/engine/CosmeticRandom.h"

#include "platform/engine/Random.h"

namespace engine {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(67890u);
    return gen;
}
}  // namespace

void CosmeticRandom::InitState(uint32_t seed) {
    Gen().seed(seed);
}

int CosmeticRandom::Range(int a, int b) {
    return Random::RangeOf(Gen(), a, b);
}

float CosmeticRandom::value() {
    return Random::ValueOf(Gen());
}

float CosmeticRandom::Range(float a, float b) {
    return a + (b - a) * value();
}

}  // namespace engine
