// SPDX-License-Identifier: MIT
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/ISelectHandler.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {
// Null at the root, which ends the upward loops in UpdateHover.
SceneObject* ParentOf(SceneObject* o) {
    Transform* p = o->transform().parent();
    return p ? &p->sceneObject() : nullptr;
}
}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    // The input state must be read for the frame before the pointer is routed: the input
    // system's hook has to come first.
    engine_.Service<InputSystem>();
    // The hook keeps `this`, so the destructor has to remove it before the object is gone.
    hook_ = engine_.AddHook(Engine::Phase::Input, [this](float) {
        if (readInput) ProcessInput();
    });
}

EventSystem::~EventSystem() {
    engine_.RemoveHook(hook_);
}

EventSystem* EventSystem::current() {
    Engine* e = Engine::TryGet();
    return e ? &e->Service<EventSystem>() : nullptr;
}

// Replaces the contents of `results` with every hit. Only the position of `eventData` is read. The
// target list is in draw order, so walking it backwards gives the topmost first.
void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    UiSystem* ui = UiSystem::current();
    if (!ui) return;
    // Brings the target list up to date before it is read.
    ui->Refresh();
    const std::vector<Graphic*>& graphics = ui->RaycastTargets();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g->Raycast(eventData.position)) continue;
        // The last field is the hit's place in the list, taken before it is added: 0 for the
        // topmost.
        results.push_back({g, &g->sceneObject(), static_cast<int>(results.size())});
    }
}

// Same order and test as RaycastAll, but it stops at the first hit, which is all that pointer
// routing needs.
SceneObject* EventSystem::RaycastTop(Vec2 screenPosition) const {
    UiSystem* ui = UiSystem::current();
    if (!ui) return nullptr;
    ui->Refresh();
    const std::vector<Graphic*>& graphics = ui->RaycastTargets();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
        if ((*it)->Raycast(screenPosition)) return &(*it)->sceneObject();
    return nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPosition) const {
    PointerEventData data;
    data.position = screenPosition;
    std::vector<RaycastResult> results;
    RaycastAll(data, results);
    return results;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // A finger that was lifted has been erased by RemovePointer, so it is over nothing.
    if (it == pointers_.end() || !it->second.known) return false;
    return RaycastTop(it->second.data.position) != nullptr;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    if (selected_.get() == object) return;
    SceneObject* old = selected_.get();
    // Changed before either handler runs, so a handler that asks for the current selection already
    // gets the new one. The old object hears OnDeselect before the new one hears OnSelect.
    selected_.Reset(object);
    if (old) ExecuteEvents::Execute<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    if (object) ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// Compares the objects hovered last time with `over` and its parents now, and tells only those
// that differ. Moving from one button to another in the same panel makes the first exit and the
// second enter, while the panel hears nothing. A null `over` makes everything exit.
void EventSystem::UpdateHover(PointerState& p, SceneObject* over) {
    // Still over the same object, under the same parents: nothing enters or leaves. This is the
    // usual frame, so it is answered without making the chain.
    {
        size_t i = 0;
        SceneObject* o = over;
        for (; o && i < p.hovered.size() && p.hovered[i].get() == o; o = ParentOf(o)) ++i;
        // Both lists must end together; if only one did, the shorter is just the start of the
        // longer and something was entered or left.
        if (!o && i == p.hovered.size()) return;
    }
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = over; o; o = ParentOf(o)) chain.emplace_back(o);
    auto contains = [](const std::vector<Ref<SceneObject>>& list, SceneObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const Ref<SceneObject>& r) { return r.get() == o; });
    };
    PointerEventData& e = p.data;
    // Set before the calls, so exit handlers already see the object the pointer has moved to.
    e.pointerEnter.Reset(over);
    // The stored chain starts at the topmost object, so children exit before their parents.
    for (auto& r : p.hovered)
        if (SceneObject* o = r.get(); o && !contains(chain, o))
            ExecuteEvents::Execute<IPointerExitHandler>(o,
                                                        [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    // Outermost first, as the pointer crosses the parent's edge before the child's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (SceneObject* o = it->get(); o && !contains(p.hovered, o))
            ExecuteEvents::Execute<IPointerEnterHandler>(
                o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    // Replaced only now, as both loops above need the old chain next to the new one.
    p.hovered = std::move(chain);
}

// Starts a press: moves the selection, sends the down event, then notes who may later get the up,
// click and drag calls. Each of these is looked up separately from `over` upwards, so they can be
// different objects.
void EventSystem::Press(PointerState& p, SceneObject* over) {
    PointerEventData& e = p.data;
    e.pressPosition = e.position;
    e.rawPointerPress.Reset(over);
    e.used = false;
    e.dragging = false;

    // Keyboard focus follows presses: pressing elsewhere ends an edit.
    SceneObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    // When nothing under the pointer can be selected this is null, which clears the selection.
    SetSelectedGameObject(selectable);

    SceneObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    SceneObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // Without a down handler, the click handler's object stands in as the pressed one and is the
    // one offered the up event.
    e.pointerPress.Reset(pressed ? pressed : click);
    p.clickTarget.Reset(click);
    p.eligibleForClick = click != nullptr;
    e.clickCount = 0;

    SceneObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    // Only remembered here; OnBeginDrag waits until Drag sees the pointer move far enough.
    e.pointerDrag.Reset(drag);
}

// Ends a press in the order up, click, end of drag. The press fields are cleared only after these
// calls, so the handlers can still read them.
void EventSystem::Release(PointerState& p, SceneObject* over) {
    PointerEventData& e = p.data;
    if (SceneObject* pressed = e.pointerPress.get())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    SceneObject* clickUnder = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    SceneObject* clickTarget = p.clickTarget.get();
    // The handlers are compared, not the graphics hit: pressing a button's label and lifting over
    // its icon both lead up to the button, so it clicks.
    if (p.eligibleForClick && clickTarget && clickTarget == clickUnder) {
        e.clickCount = 1;
        ExecuteEvents::Execute<IPointerClickHandler>(clickTarget,
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (e.dragging)
        if (SceneObject* drag = e.pointerDrag.get())
            ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnEndDrag(e); });
    e.dragging = false;
    e.pointerPress.Reset();
    e.rawPointerPress.Reset();
    e.pointerDrag.Reset();
    p.clickTarget.Reset();
    p.eligibleForClick = false;
}

// Called on each update while the pointer stays held. The drag handler was fixed at the press, so
// it goes on receiving the drag even when the pointer leaves it.
void EventSystem::Drag(PointerState& p) {
    PointerEventData& e = p.data;
    SceneObject* drag = e.pointerDrag.get();
    if (!drag) return;
    // Measured in a straight line from the press position. With a threshold of 10, a press at
    // (100, 100) starts dragging at (106, 108), exactly 10 pixels away.
    if (!e.dragging && Vec2::Distance(e.position, e.pressPosition) >= dragThreshold) {
        e.dragging = true;
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnBeginDrag(e); });
        // A drag taken over by another element (a scroll area around a button) cancels the
        // press, so lifting the finger does not click.
        if (SceneObject* pressed = e.pointerPress.get(); pressed && pressed != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            // Cleared so that Release does not send a second up event.
            e.pointerPress.Reset();
            p.eligibleForClick = false;
        }
    }
    // The update that begins a drag also sends its first OnDrag if the pointer moved. `delta` is
    // the movement since the last update, not since the press.
    if (e.dragging && !(e.delta == Vec2{}))
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

// Runs one update of a pointer: data first, then a single ray-cast shared by all steps, then
// press, hover, drag and release, as the change in `pressed` requires. An unknown id gets a fresh
// state.
void EventSystem::ProcessPointer(int pointerId, Vec2 position, bool pressed) {
    PointerState& p = pointers_[pointerId];
    p.data.pointerId = pointerId;
    // Needs the old position, so it comes before the overwrite. A pointer seen for the first time
    // gets zero instead of a jump from the origin.
    p.data.delta = p.known ? position - p.data.position : Vec2{};
    p.data.position = position;
    p.known = true;

    SceneObject* over = RaycastTop(position);

    bool wasPressed = p.pressed;
    p.pressed = pressed;
    // The press goes before the hover update, so a finger that lands on an element sends down
    // before enter. Release comes after it, so enter and exit calls precede the up event.
    if (pressed && !wasPressed) Press(p, over);
    UpdateHover(p, over);
    if (pressed && wasPressed) Drag(p);
    if (!pressed && wasPressed) Release(p, over);
}

void EventSystem::RemovePointer(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    PointerState& p = it->second;
    // ProcessInput has already passed `held` as false for a lifted finger, so this branch serves a
    // pointer removed while still down.
    if (p.pressed) {
        p.pressed = false;
        Release(p, RaycastTop(p.data.position));
    }
    // No object under the pointer means everything it hovered gets its exit before the state is
    // erased.
    UpdateHover(p, nullptr);
    pointers_.erase(pointerId);
}

void EventSystem::ProcessInput() {
    int touches = Input::touchCount();
    if (touches > 0) {
        // Fingers are pointers of their own; the primary one also moves the mouse position,
        // which is kept for IsPointerOverGameObject without sending mouse events twice.
        for (int i = 0; i < touches; ++i) {
            Touch t = Input::GetTouch(i);
            // Negative ids are skipped, as -1 is the mouse's own entry.
            if (t.fingerId < 0) continue;
            bool held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            ProcessPointer(t.fingerId, t.position, held);
            // The release was handled just above; this sends the exits and drops the state, so a
            // later touch with the same id starts afresh.
            if (!held) RemovePointer(t.fingerId);
        }
        PointerState& mouse = pointers_[MOUSE_POINTER_ID];
        mouse.data.pointerId = MOUSE_POINTER_ID;
        mouse.data.position = Input::mousePosition().xy();
        mouse.known = true;
        return;
    }
    // Without touches the mouse is the only pointer, and only button 0 presses.
    ProcessPointer(MOUSE_POINTER_ID, Input::mousePosition().xy(), Input::GetMouseButton(0));
}

}  // namespace engine
