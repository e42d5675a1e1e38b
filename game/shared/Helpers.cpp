// SPDX-License-Identifier: MIT
#include "game/shared/Helpers.h"

#include <vector>

#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Plane.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"
#include "platform/ui/RectTransform.h"

std::unordered_map<float, engine::WaitForSeconds>& Helpers::WaitDictionary() {
    // Made on first use; node-based, so the references handed out stay valid as it grows.
    static std::unordered_map<float, engine::WaitForSeconds> waits;
    return waits;
}

const engine::WaitForSeconds& Helpers::GetWait(float time) {
    auto& waits = WaitDictionary();
    auto it = waits.find(time);
    if (it == waits.end()) it = waits.emplace(time, engine::WaitForSeconds{time}).first;
    return it->second;
}

bool Helpers::IsOverUi() {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return false;
    engine::PointerEventData eventData;
    eventData.position = engine::Input::mousePosition().xy();
    std::vector<engine::RaycastResult> results;
    events->RaycastAll(eventData, results);
    return !results.empty();
}

bool Helpers::DropPressed() {
    using engine::Input;
    if (Input::GetMouseButtonDown(0) && !IsOverUi()) return true;
    if (Input::GetKeyDown(engine::Key::G)) return true;
    bool pressKey = Input::GetKeyDown(engine::Key::Space) || Input::GetGamepadButtonDown(engine::GamepadButton::A) ||
                    Input::GetGamepadButtonDown(engine::GamepadButton::X) ||
                    Input::GetGamepadButtonDown(engine::GamepadButton::Y);
    return pressKey && !engine::FocusNavigator::Showing();
}

engine::Vec2 Helpers::GetWorldPositionOfCanvasElement(const engine::RectTransform& element) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return {};
    const engine::Transform& t = element.transform();
    // A screen-space canvas puts its elements at their pixel positions.
    engine::Vec3 screen = t.position();
    engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
    engine::Plane plane(engine::math::RotateZ({0, 0, -1}, t.rotation()), t.position());
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return {};
    return ray.GetPoint(enter).xy();
}
