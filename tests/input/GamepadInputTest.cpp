// SPDX-License-Identifier: MIT
// Game controllers: plugged in and out while the game runs, read through Input, and their SDL
// side tried on SDL's virtual joystick, so no device is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlEventSource.h"

using namespace engine;
using T = InputEvent::Type;

namespace {

class GamepadInputTest : public ::testing::Test {
protected:
    GamepadInputTest() { engine.Service<InputSystem>().AddSource(script); }
    void Frame() { engine.Tick(1.0f / 60); }
    struct Read {
        int pads;
        bool down, held, up;
        float stickY;
        bool operator==(const Read&) const = default;
    };
    static Read A() {
        return {Input::gamepadCount(), Input::GetGamepadButtonDown(GamepadButton::A),
                Input::GetGamepadButton(GamepadButton::A), Input::GetGamepadButtonUp(GamepadButton::A),
                Input::GetGamepadAxis(GamepadAxis::LeftY)};
    }

    Engine engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

TEST_F(GamepadInputTest, ControllersComeAndGoWhileTheirButtonsAreHeld) {
    // Frame by frame: what is planned, and what Input reads for button A and the left stick.
    struct Step {
        std::vector<InputEvent> events;
        Read read;
    };
    auto button = [](T type, int pad) { return InputEvent::OfGamepadButton(type, pad, GamepadButton::A); };
    const Step steps[] = {
        // Nothing plugged in: a button of an unknown controller is nobody's.
        {{button(T::GamepadButtonDown, 3)}, {0, false, false, false, 0}},
        {{InputEvent::At(T::GamepadAdded, 3), InputEvent::At(T::GamepadAdded, 3)}, {1, false, false, false, 0}},
        // A quick press is down in one frame and up in the next.
        {{button(T::GamepadButtonDown, 3), button(T::GamepadButtonUp, 3)}, {1, true, true, false, 0}},
        {{}, {1, false, false, true, 0}},
        // A second controller: the stick read is the one pushed furthest.
        {{InputEvent::At(T::GamepadAdded, 9), InputEvent::OfGamepadAxis(3, GamepadAxis::LeftY, 0.3f),
          InputEvent::OfGamepadAxis(9, GamepadAxis::LeftY, -0.8f)},
         {2, false, false, false, -0.8f}},
        // Held on one, pulled out: let go at once, its stick too.
        {{button(T::GamepadButtonDown, 9)}, {2, true, true, false, -0.8f}},
        {{InputEvent::At(T::GamepadRemoved, 9)}, {1, false, false, true, 0.3f}},
        {{button(T::GamepadButtonUp, 9)}, {1, false, false, false, 0.3f}},
        // Plugged in again under the same id: a fresh controller, nothing held.
        {{InputEvent::At(T::GamepadAdded, 9)}, {2, false, false, false, 0.3f}},
        // Past the end of its range: held at the end; not a number, or no such control: ignored.
        {{InputEvent::OfGamepadAxis(3, GamepadAxis::LeftY, 5.0f)}, {2, false, false, false, 1.0f}},
        {{InputEvent::OfGamepadAxis(3, GamepadAxis::LeftY, NAN),
          InputEvent::OfGamepadButton(T::GamepadButtonDown, 3, static_cast<GamepadButton>(99)),
          InputEvent::OfGamepadAxis(3, static_cast<GamepadAxis>(-1), 1)},
         {2, false, false, false, 1.0f}},
        // The window lost focus: everything held lets go.
        {{button(T::GamepadButtonDown, 3)}, {2, true, true, false, 1.0f}},
        {{InputEvent::At(T::ReleaseAll)}, {2, false, false, true, 0}},
    };
    int i = 0;
    for (const Step& s : steps) {
        for (const InputEvent& e : s.events) script->At(script->frame(), e);
        Frame();
        EXPECT_EQ(A(), s.read) << "step " << i;
        ++i;
    }
}

TEST_F(GamepadInputTest, NoMoreThanTheLimitAreFollowed) {
    for (int id = 0; id < static_cast<int>(Input::MAX_GAMEPADS) + 4; ++id)
        script->GamepadAdded(script->frame(), id);
    Frame();
    EXPECT_EQ(Input::gamepadCount(), static_cast<int>(Input::MAX_GAMEPADS));
}

// The virtual joystick through the window's own source: SDL tells of it, the source opens it,
// and its buttons and axes come out as our events, y up.
TEST(GamepadSdlTest, AVirtualControllerIsHotPlugged) {
    SdlEventSource source;
    std::vector<InputEvent> out;
    source.Poll(out);
    const int before = source.openGamepads();

    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    out.clear();
    source.Poll(out);
    ASSERT_EQ(source.openGamepads(), before + 1);
    auto added = std::find_if(out.begin(), out.end(), [](const InputEvent& e) { return e.type == T::GamepadAdded; });
    ASSERT_NE(added, out.end());
    const int id = added->id;

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: up
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    out.clear();
    source.Poll(out);
    bool start = false, up = false, trigger = false;
    for (const InputEvent& e : out) {
        EXPECT_EQ(e.id, id);
        start |= e.type == T::GamepadButtonDown && e.button == GamepadButton::Start;
        up |= e.type == T::GamepadAxisMotion && e.axis == GamepadAxis::LeftY && e.value == 1.0f;
        trigger |= e.type == T::GamepadAxisMotion && e.axis == GamepadAxis::RightTrigger && e.value == 1.0f;
    }
    EXPECT_TRUE(start);
    EXPECT_TRUE(up);
    EXPECT_TRUE(trigger);

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    out.clear();
    source.Poll(out);
    EXPECT_EQ(source.openGamepads(), before);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(),
                            [id](const InputEvent& e) { return e.type == T::GamepadRemoved && e.id == id; }));
}

}  // namespace
