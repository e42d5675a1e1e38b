// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/Easing.h"
#include "platform/ui/AnimatorTarget.h"

namespace engine {

// Moves interface elements between named layouts. A state is a set of targets (position, size,
// scale, rotation of elements; alpha and flags of canvas groups); a transition leaves one state
// for another when its trigger is set, blending every target over its duration with its easing
// and ending exactly on the new state's values. A transition without a trigger leaves its state
// by itself once the state has been reached (a sweep that snaps back, for instance).
//
// Triggers behave as a latch: SetTrigger keeps the trigger set until a transition from the
// current state consumes it, so one set during a transition fires once the transition ends.
class Animator : public Behaviour<Animator> {
public:
    struct State {
        std::string name{};
        std::vector<AnimatorTarget> targets{};
    };
    struct Transition {
        std::string from{};  // empty: from any state
        std::string to{};
        std::string trigger{};  // empty: leaves `from` as soon as it is reached
        float duration = 0.25f;
        // A curve of one's own; when empty, `ease` (one of the standard curves) is used.
        EaseFunction easing{};
        Ease ease = Ease::InOutQuad;
    };

    // Time follows the game clock (paused with it) unless this is set.
    bool useUnscaledTime = false;

    void AddState(State state);
    void AddTransition(Transition transition);
    // Snaps to a state at once, without a transition.
    void Play(const std::string& state);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // The state reached, or being moved to during a transition.
    const std::string& currentState() const { return current_; }
    bool isInTransition() const { return transitioning_; }

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

private:
    const State* FindState(const std::string& name) const;
    // Starts the first transition the current state and the set triggers allow.
    bool TryStartTransition();
    void Apply(const State& state);
    void BeginTransition(const Transition& t);
    void Step(float dt);

    struct Blend {
        AnimatorTarget from;
        AnimatorTarget to;
    };
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<std::string> triggers_;
    std::string current_;
    bool transitioning_ = false;
    float elapsed_ = 0;
    float duration_ = 0;
    EaseFunction easing_;
    Ease ease_ = Ease::InOutQuad;
    std::vector<Blend> blends_;
};

}  // namespace engine
