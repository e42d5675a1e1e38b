// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/OpenAlBackend.h"
#include "testsupport/TestClips.h"

using namespace audio;

namespace {

// OpenAL Soft's own silent output driver: the real AL code path runs on any machine, sound card
// or not, and the tests stay quiet. Set before the library reads its configuration.
const bool kSilentOpenAl = [] { return setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

std::unique_ptr<AudioDevice> OpenAl(OpenAlBackend** raw = nullptr) {
    std::string error;
    auto backend = OpenAlBackend::Open("", &error);
    if (!backend) return nullptr;
    if (raw) *raw = backend.get();
    return std::make_unique<AudioDevice>(std::move(backend));
}

}  // namespace

TEST(OpenAlBackend, PlaysStopsAndReleasesVoices) {
    ASSERT_TRUE(kSilentOpenAl);
    auto device = OpenAl();
    if (!device) GTEST_SKIP() << "OpenAL Soft cannot open its null driver here";
    EXPECT_FALSE(device->isNull());

    const auto loop = MakeClip("loop", 0.5, 22050);
    const VoiceId voice = device->CreateVoice();
    device->Play(voice, loop, 1.5f, 0.2f, true);
    EXPECT_TRUE(device->IsPlaying(voice));
    device->SetGain(voice, 0.0f);
    device->SetPitch(voice, 0.8f);
    EXPECT_TRUE(device->IsPlaying(voice)) << "changing gain or pitch does not stop a source";
    // Replaying with another clip swaps the buffer of a playing source.
    const auto other = MakeClip("other", 0.3, 22050);
    device->Play(voice, other, 1.0f, 1.0f, true);
    EXPECT_TRUE(device->IsPlaying(voice));
    ASSERT_NE(device->LastPlay(voice), nullptr);
    EXPECT_EQ(device->LastPlay(voice)->clip.lock(), other);
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
    device->DestroyVoice(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
}

TEST(OpenAlBackend, ShortClipRunsToItsEnd) {
    auto device = OpenAl();
    if (!device) GTEST_SKIP() << "OpenAL Soft cannot open its null driver here";
    const VoiceId voice = device->CreateVoice();
    device->Play(voice, MakeClip("blip", 0.02, 22050), 1.0f, 1.0f, false);
    // The driver mixes in real time; wait (generously) for the source to run out.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device->IsPlaying(voice) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(device->IsPlaying(voice));
}

TEST(OpenAlBackend, ManyClipsComeAndGoWithoutLeakingBuffers) {
    OpenAlBackend* backend = nullptr;
    auto device = OpenAl(&backend);
    if (!device) GTEST_SKIP() << "OpenAL Soft cannot open its null driver here";
    const VoiceId voice = device->CreateVoice();
    // Each clip dies after its play; the buffer cache must drop their buffers and never hand a new
    // clip an old clip's buffer because it landed at the same address.
    for (int i = 0; i < 200; ++i) {
        auto clip = MakeClip("c" + std::to_string(i), 0.01 + 0.001 * (i % 7), 8000);
        device->Play(voice, clip, 1.0f, 1.0f, false);
        ASSERT_EQ(device->LastPlay(voice)->clip.lock(), clip);
    }
    EXPECT_LT(backend->cachedBuffers(), 40u);
    device->Stop(voice);
}
