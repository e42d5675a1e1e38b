// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/tween/TweenCore.h"

namespace engine {

// A timeline of tweens and callbacks played as one tween. Each tween reads its start values when
// the play head first reaches it, so a move appended after another starts where that one ended.
// Looping restarts the whole timeline (its tweens back to their start values) or plays it back
// again (Yoyo); callbacks fire whenever the head passes them, in either direction.
class SequenceCore : public TweenCore {
public:
    SequenceCore();

    // Timeline building; refused once the sequence has started. The tween must be fresh: not
    // started, not killed, not already in a sequence.
    bool Append(const std::shared_ptr<TweenCore>& tween);
    bool Join(const std::shared_ptr<TweenCore>& tween);
    bool Insert(double at, const std::shared_ptr<TweenCore>& tween);
    bool AppendInterval(double seconds);
    bool AppendCallback(std::function<void()> callback);
    bool InsertCallback(double at, std::function<void()> callback);

    void RewindNested() override;

protected:
    void Evaluate(float t, int loop) override;

private:
    struct Entry {
        double at;
        std::shared_ptr<TweenCore> tween;  // or a callback
        std::function<void()> callback;
    };
    bool CanBuild() const;
    bool Accepts(const std::shared_ptr<TweenCore>& tween) const;
    void Place(Entry entry);
    void Rewind();
    void PlayForward(double to);
    void PlayBackward(double to);

    std::vector<Entry> entries_;  // by `at`, in insertion order among equals
    double length_ = 0;
    double lastAt_ = 0;  // where the last tween or callback went, for Join
    double head_ = -1;   // -1: before the start
    int lastLoop_ = 0;
};

}  // namespace engine
