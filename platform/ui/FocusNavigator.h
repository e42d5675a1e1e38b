// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/input/GamepadButton.h"
#include "platform/input/Key.h"
#include "platform/render/Rect.h"
#include "platform/ui/FocusOrder.h"

namespace engine {

class Engine;
class RenderDevice;
class SceneObject;

// The keyboard and controller focus: a visible ring on one control of the current screen,
// moved by the arrows, Tab (Shift+Tab back), the D-pad and the left stick, pressed by Enter,
// Space or the A, X and Y buttons. A press goes through the control's own pointer handlers
// (down, up, click), so it sounds and looks as a click does.
//
// The focus set is what the pointer could press now: every enabled, visible control with a
// press handler (a button, an input field, a calendar day) that is interactable and navigable
// and that a tap at its middle would reach. So a modal screen that catches the taps around its
// panel also keeps the focus inside it, and no screen needs code of its own.
//
// The ring shows from the first navigation key or button, on the screen's main (largest)
// control; that first key only shows it. The mouse or a finger hides it again. While it is
// shown it follows the screen: a control that goes away or is covered hands the focus to the
// control it had before it (a closed modal gives back its opener's focus), else to the new
// screen's main control. While an input field is edited its keys are its own; Tab, the D-pad
// and the stick end the edit and move on.
//
// Per engine, made by whoever wants keyboard and controller navigation:
// `Engine::Get().Service<FocusNavigator>()`; `current()` does not make one.
class FocusNavigator {
public:
    // The pointer id the presses of the focus use with the pointer handlers.
    static constexpr int FOCUS_POINTER_ID = -2;
    // A stick counts as pushed beyond this, and as back in the middle under the second.
    static constexpr float STICK_PUSHED = 0.5f;
    static constexpr float STICK_CENTRED = 0.3f;
    // A held arrow moves again after the delay, then at the interval (unscaled seconds).
    static constexpr float REPEAT_DELAY = 0.45f;
    static constexpr float REPEAT_INTERVAL = 0.12f;
    // Controls that go away remember at most this many earlier focuses to hand it back to.
    static constexpr size_t REMEMBERED = 8;

    explicit FocusNavigator(Engine& engine);
    ~FocusNavigator();
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    // The running engine's navigator, or nullptr when none was made.
    static FocusNavigator* current();
    // Whether a focus ring is shown now, so the keys that press it are taken.
    static bool Showing();
    // Whether this frame's Escape or B went to the screen's back control, so it means nothing else.
    static bool BackTaken();

    // When false, the input phase leaves the focus alone (tests drive it by hand).
    bool readInput = true;
    Color ringColor{1, 1, 1, 1};
    Color edgeColor{0.1f, 0.1f, 0.15f, 0.85f};

    // The focus set now, in reading order.
    std::vector<SceneObject*> Candidates() const;
    bool IsCandidate(const SceneObject& control) const;
    // A control's rectangle on the screen (pixels, y up), when it has one.
    static std::optional<Rect> ScreenRect(const SceneObject& control);

    // The control with the shown focus, or none.
    SceneObject* focused() const;
    bool shown() const { return shown_; }
    // Shows the focus on a control (or on the screen's main control for none).
    void Focus(SceneObject* control);
    void Hide();
    // Moves the shown focus; shows it first when hidden. Returns whether it is shown after.
    bool Move(FocusOrder::Move move);
    // Presses the focused control (down now, up and click at Release), as a pointer would.
    void Press();
    // `click`: the press ends over the control (a press that lost its control never clicks).
    void Release(bool click = true);
    bool pressing() const { return static_cast<bool>(pressed_); }

    // One frame of navigation from the input (the input phase calls this).
    void Update();

private:
    enum class Source { None, Return, Space, Escape, PadA, PadX, PadY, PadB };
    void PressControl(SceneObject* target);
    void Validate();
    void SetFocus(SceneObject* control);
    bool SourceHeld(Source source) const;
    std::optional<FocusOrder::Move> HeldMove();
    void Draw(RenderDevice& device) const;

    Engine& engine_;
    int hook_ = 0;
    int overlay_ = 0;
    bool shown_ = false;
    Ref<SceneObject> focused_;
    // Where the focused control was last seen, and where one that went away stood.
    std::optional<Rect> focusedAt_;
    std::optional<Rect> goneAt_;
    std::vector<Ref<SceneObject>> earlier_;
    Ref<SceneObject> pressed_;
    Source pressSource_ = Source::None;
    int pressPads_ = 0;
    bool backTaken_ = false;
    std::optional<FocusOrder::Move> heldMove_;
    float heldFor_ = 0;
    float nextRepeat_ = 0;
    bool stickPushed_ = false;
    // The move held now comes from an arrow key (an edited field keeps those).
    bool heldFromArrow_ = false;
    std::optional<Vec2> lastMouse_;
};

}  // namespace engine
