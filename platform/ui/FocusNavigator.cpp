// SPDX-License-Identifier: MIT
#include "platform/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/ISelectHandler.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

// Less opaque than this is not seen, so it takes no focus.
constexpr float SEEN_ALPHA = 0.02f;

bool HasPressHandler(const SceneObject& o) {
    return !ExecuteEvents::HandlersOn<IPointerClickHandler>(o).empty() ||
           !ExecuteEvents::HandlersOn<IPointerDownHandler>(o).empty();
}

// The control a tap on `hit` would press: the nearest object up from it with a press handler.
SceneObject* PressTarget(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr)
        if (HasPressHandler(*o)) return o;
    return nullptr;
}

bool Seen(const SceneObject& o) {
    float groups = CanvasGroup::AlphaAt(o);
    if (groups <= SEEN_ALPHA) return false;
    const Graphic* own = o.GetComponent<Graphic>();
    const Selectable* control = o.GetComponent<Selectable>();
    const Graphic* target = control ? control->targetGraphic.get() : nullptr;
    if (!own && !target) return true;
    for (const Graphic* g : {own, target})
        if (g && g->color.a * CanvasGroup::AlphaAt(g->sceneObject()) > SEEN_ALPHA) return true;
    return false;
}

InputField* EditedField() {
    EventSystem* events = EventSystem::current();
    SceneObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    return field && field->isFocused() ? field : nullptr;
}

// A frame of `thickness` pixels just inside `r` (device pixels, y down).
void Ring(RenderDevice& device, Rect r, float thickness, Color color) {
    float t = std::min({thickness, r.width / 2, r.height / 2});
    device.FillRect({r.x, r.y, r.width, t}, color);
    device.FillRect({r.x, r.yMax() - t, r.width, t}, color);
    device.FillRect({r.x, r.y + t, t, r.height - 2 * t}, color);
    device.FillRect({r.xMax() - t, r.y + t, t, r.height - 2 * t}, color);
}

}  // namespace

FocusNavigator::FocusNavigator(Engine& engine) : engine_(engine) {
    // After the pointer's routing in the frame, so a click and a key of one frame keep that order.
    engine_.Service<UiSystem>();
    hook_ = engine_.AddHook(Engine::Phase::Input, [this](float) { Update(); });
    overlay_ = engine_.Service<Renderer>().AddOverlay(UiSystem::OVERLAY_ORDER + 1,
                                                      [this](RenderDevice& device) { Draw(device); });
}

FocusNavigator::~FocusNavigator() {
    engine_.RemoveHook(hook_);
    if (Renderer* renderer = engine_.TryService<Renderer>()) renderer->RemoveOverlay(overlay_);
}

FocusNavigator* FocusNavigator::current() {
    Engine* e = Engine::TryGet();
    return e ? e->TryService<FocusNavigator>() : nullptr;
}

bool FocusNavigator::Showing() {
    FocusNavigator* n = current();
    return n && n->focused();
}

bool FocusNavigator::BackTaken() {
    FocusNavigator* n = current();
    return n && n->backTaken_;
}

std::optional<Rect> FocusNavigator::ScreenRect(const SceneObject& control) {
    const RectTransform* rect = control.GetComponent<RectTransform>();
    const Canvas* canvas = control.GetComponentInParent<Canvas>();
    if (!rect || !canvas) return std::nullopt;
    std::array<Vec3, 4> corners = rect->GetWorldCorners();
    const Canvas& root = canvas->rootCanvas();
    if (root.renderMode != Canvas::RenderMode::ScreenSpaceOverlay) {
        // Pointed at through its own camera only, as the pointer is.
        const Camera* camera = root.worldCamera.get();
        if (!camera) return std::nullopt;
        for (Vec3& c : corners) c = camera->WorldToScreenPoint(c);
    }
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    Vec2 screen = UiSystem::screenSize();
    Rect r = Rect::Intersect(Rect::MinMax(x0, y0, x1, y1), {0, 0, screen.x, screen.y});
    if (r.empty()) return std::nullopt;
    return r;
}

bool FocusNavigator::IsCandidate(const SceneObject& control) const {
    if (!control.activeInHierarchy() || control.pendingDestroy() || !HasPressHandler(control)) return false;
    if (const Selectable* s = control.GetComponent<Selectable>(); s && (!s->navigable || !s->IsInteractable()))
        return false;
    if (!Seen(control)) return false;
    std::optional<Rect> rect = ScreenRect(control);
    EventSystem* events = EventSystem::current();
    if (!rect || !events) return false;
    // Reached where a tap would reach it: in its middle, or, partly covered, near a corner.
    Vec2 c{rect->x + rect->width / 2, rect->y + rect->height / 2};
    Vec2 q{rect->width * 0.3f, rect->height * 0.3f};
    for (Vec2 p : {c, c + Vec2{-q.x, q.y}, c + q, c - q, c + Vec2{q.x, -q.y}})
        if (PressTarget(events->RaycastTop(p)) == &control) return true;
    return false;
}

std::vector<SceneObject*> FocusNavigator::Candidates() const {
    std::vector<SceneObject*> found;
    UiSystem* ui = UiSystem::current();
    if (!ui) return found;
    ui->Refresh();
    std::function<void(Transform&)> walk = [&](Transform& t) {
        SceneObject& o = t.sceneObject();
        if (!o.activeSelf()) return;
        if (HasPressHandler(o) && IsCandidate(o)) found.push_back(&o);
        for (Transform* child : t.children()) walk(*child);
    };
    for (Canvas* canvas : ui->SortedCanvases()) walk(canvas->transform());
    std::vector<Rect> rects;
    for (SceneObject* o : found) rects.push_back(*ScreenRect(*o));
    std::vector<SceneObject*> ordered;
    for (int i : FocusOrder::ReadingOrder(rects)) ordered.push_back(found[static_cast<size_t>(i)]);
    return ordered;
}

SceneObject* FocusNavigator::focused() const {
    return shown_ ? focused_.get() : nullptr;
}

void FocusNavigator::SetFocus(SceneObject* control) {
    SceneObject* old = focused_.get();
    if (old && old != control)
        if (auto* s = old->GetComponent<Selectable>()) s->SetNavigationFocus(false);
    if (pressed_ && pressed_.get() != control) Release(false);
    focused_.Reset(control);
    if (control)
        if (auto* s = control->GetComponent<Selectable>()) s->SetNavigationFocus(shown_);
}

void FocusNavigator::Validate() {
    SceneObject* now = focused_.get();
    if (now && IsCandidate(*now)) {
        if (auto* s = now->GetComponent<Selectable>()) s->SetNavigationFocus(shown_);
        focusedAt_ = ScreenRect(*now);
        return;
    }
    // Gone (not merely covered): what takes its place is looked for where it was.
    if (focusedAt_ && (!now || !now->activeInHierarchy() || now->pendingDestroy())) goneAt_ = focusedAt_;
    focusedAt_.reset();
    std::erase_if(earlier_, [now](const Ref<SceneObject>& r) { return !r || r.get() == now; });
    if (now) {
        earlier_.emplace_back(now);
        if (earlier_.size() > REMEMBERED) earlier_.erase(earlier_.begin());
    }
    std::vector<SceneObject*> set = Candidates();
    SceneObject* pick = nullptr;
    for (auto it = earlier_.rbegin(); it != earlier_.rend() && !pick; ++it)
        if (std::find(set.begin(), set.end(), it->get()) != set.end()) {
            pick = it->get();
            earlier_.erase(std::next(it).base());
        }
    if (!pick && goneAt_ && !set.empty()) {
        // A control that replaced the one pressed (EDIT becoming the name field and OK) sits
        // where it was: the nearest within a few of its sizes takes the focus.
        Vec2 c{goneAt_->x + goneAt_->width / 2, goneAt_->y + goneAt_->height / 2};
        float reach = 2 * std::max(goneAt_->width, goneAt_->height), best = reach;
        for (SceneObject* o : set) {
            Rect r = *ScreenRect(*o);
            float d = Vec2::Distance(c, {r.x + r.width / 2, r.y + r.height / 2});
            if (d < best) {
                best = d;
                pick = o;
            }
        }
    }
    if (pick || !set.empty()) goneAt_.reset();
    if (!pick && !set.empty()) {
        std::vector<Rect> rects;
        for (SceneObject* o : set) rects.push_back(*ScreenRect(*o));
        pick = set[static_cast<size_t>(FocusOrder::Default(rects))];
    }
    SetFocus(pick);
}

void FocusNavigator::Focus(SceneObject* control) {
    shown_ = true;
    if (control && IsCandidate(*control))
        SetFocus(control);
    else
        Validate();
}

void FocusNavigator::Hide() {
    if (pressed_) Release(false);
    shown_ = false;
    if (SceneObject* f = focused_.get())
        if (auto* s = f->GetComponent<Selectable>()) s->SetNavigationFocus(false);
}

bool FocusNavigator::Move(FocusOrder::Move move) {
    if (!shown_) {
        Focus(nullptr);
        return shown_;
    }
    Validate();
    std::vector<SceneObject*> set = Candidates();
    if (set.empty()) return true;
    std::vector<Rect> rects;
    for (SceneObject* o : set) rects.push_back(*ScreenRect(*o));
    int from = static_cast<int>(std::find(set.begin(), set.end(), focused_.get()) - set.begin());
    int to = FocusOrder::Pick(rects, from < static_cast<int>(set.size()) ? from : -1, move);
    if (to >= 0) SetFocus(set[static_cast<size_t>(to)]);
    return true;
}

void FocusNavigator::Press() {
    PressControl(focused());
}

void FocusNavigator::PressControl(SceneObject* target) {
    if (!target || pressed_) return;
    std::optional<Rect> rect = ScreenRect(*target);
    PointerEventData data;
    data.pointerId = FOCUS_POINTER_ID;
    data.position = data.pressPosition = rect ? Vec2{rect->x + rect->width / 2, rect->y + rect->height / 2} : Vec2{};
    data.rawPointerPress.Reset(target);
    data.pointerPress.Reset(target);
    pressed_.Reset(target);
    ExecuteEvents::Execute<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void FocusNavigator::Release(bool click) {
    SceneObject* target = pressed_.get();
    pressed_.Reset();
    pressSource_ = Source::None;
    if (!target) return;
    PointerEventData data;
    data.pointerId = FOCUS_POINTER_ID;
    if (std::optional<Rect> rect = ScreenRect(*target))
        data.position = data.pressPosition = {rect->x + rect->width / 2, rect->y + rect->height / 2};
    ExecuteEvents::Execute<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (!click || !IsCandidate(*target)) return;
    // Selected at the release, not the press: the key that pressed it must not also reach an
    // input field that starts editing (Enter would end the edit it began).
    if (EventSystem* events = EventSystem::current())
        events->SetSelectedGameObject(ExecuteEvents::GetEventHandler<ISelectHandler>(target));
    data.clickCount = 1;
    ExecuteEvents::Execute<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

bool FocusNavigator::SourceHeld(Source source) const {
    switch (source) {
        case Source::Return:
            return Input::GetKey(Key::Return);
        case Source::Space:
            return Input::GetKey(Key::Space);
        case Source::Escape:
            return Input::GetKey(Key::Escape);
        case Source::PadB:
            return Input::GetGamepadButton(GamepadButton::B);
        case Source::PadA:
            return Input::GetGamepadButton(GamepadButton::A);
        case Source::PadX:
            return Input::GetGamepadButton(GamepadButton::X);
        case Source::PadY:
            return Input::GetGamepadButton(GamepadButton::Y);
        case Source::None:
            break;
    }
    return false;
}

std::optional<FocusOrder::Move> FocusNavigator::HeldMove() {
    using M = FocusOrder::Move;
    std::optional<M> want;
    heldFromArrow_ = false;
    bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    const std::pair<Key, M> arrows[] = {
        {Key::UpArrow, M::Up}, {Key::DownArrow, M::Down}, {Key::LeftArrow, M::Left}, {Key::RightArrow, M::Right}};
    const std::pair<GamepadButton, M> pad[] = {{GamepadButton::DPadUp, M::Up},
                                               {GamepadButton::DPadDown, M::Down},
                                               {GamepadButton::DPadLeft, M::Left},
                                               {GamepadButton::DPadRight, M::Right}};
    for (auto [key, move] : arrows)
        if (!want && Input::GetKey(key)) {
            want = move;
            heldFromArrow_ = true;
        }
    if (!want && Input::GetKey(Key::Tab)) want = shift ? M::Previous : M::Next;
    for (auto [button, move] : pad)
        if (!want && Input::GetGamepadButton(button)) want = move;
    float x = Input::GetGamepadAxis(GamepadAxis::LeftX), y = Input::GetGamepadAxis(GamepadAxis::LeftY);
    float push = std::max(std::fabs(x), std::fabs(y));
    stickPushed_ = push > (stickPushed_ ? STICK_CENTRED : STICK_PUSHED);
    if (!want && stickPushed_) want = std::fabs(y) >= std::fabs(x) ? (y > 0 ? M::Up : M::Down) : (x > 0 ? M::Right : M::Left);

    if (!want) {
        heldMove_.reset();
        return std::nullopt;
    }
    if (want != heldMove_) {
        heldMove_ = want;
        heldFor_ = 0;
        nextRepeat_ = REPEAT_DELAY;
        return want;
    }
    heldFor_ += Time::unscaledDeltaTime;
    if (heldFor_ < nextRepeat_) return std::nullopt;
    nextRepeat_ += REPEAT_INTERVAL;
    return want;
}

void FocusNavigator::Update() {
    backTaken_ = false;
    if (!readInput) {
        if (shown_) Validate();
        return;
    }
    // The pointer takes over: the ring goes until the next navigation key.
    Vec2 mouse = Input::mousePosition().xy();
    bool pointerUsed = Input::touchCount() > 0 || Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1) ||
                       Input::GetMouseButtonDown(2) || (lastMouse_ && Vec2::Distance(*lastMouse_, mouse) > 3);
    lastMouse_ = mouse;
    if (pointerUsed && shown_) Hide();

    std::optional<FocusOrder::Move> move = HeldMove();
    if (InputField* field = EditedField()) {
        // The field's own keys (arrows, Enter, Escape, Space) stay its own.
        if (!move || heldFromArrow_) return;
        field->DeactivateInputField();
    }
    if (pressed_) {
        // A controller pulled out mid-press takes its press with it: no click.
        bool padGone = pressSource_ >= Source::PadA && Input::gamepadCount() < pressPads_;
        if (padGone)
            Release(false);
        else if (!SourceHeld(pressSource_))
            Release(true);
    }
    if (shown_) Validate();
    if (move) Move(*move);

    // Back goes to the screen's back control wherever the focus is, shown or not.
    Source back = Input::GetKeyDown(Key::Escape)                  ? Source::Escape
                  : Input::GetGamepadButtonDown(GamepadButton::B) ? Source::PadB
                                                                  : Source::None;
    if (back != Source::None && !pressed_) {
        for (SceneObject* o : Candidates())
            if (const Selectable* s = o->GetComponent<Selectable>(); s && s->backControl) {
                backTaken_ = true;
                pressSource_ = back;
                pressPads_ = Input::gamepadCount();
                PressControl(o);
                return;
            }
    }

    Source submit = Input::GetKeyDown(Key::Return)                    ? Source::Return
                    : Input::GetKeyDown(Key::Space)                   ? Source::Space
                    : Input::GetGamepadButtonDown(GamepadButton::A) ? Source::PadA
                    : Input::GetGamepadButtonDown(GamepadButton::X) ? Source::PadX
                    : Input::GetGamepadButtonDown(GamepadButton::Y) ? Source::PadY
                                                                    : Source::None;
    if (submit == Source::None || pressed_) return;
    if (!shown_) {
        // Space and the face buttons also drop in a round: only a screen with controls shows
        // the ring for them.
        if (!Candidates().empty()) Focus(nullptr);
        return;
    }
    if (!focused()) return;
    pressSource_ = submit;
    pressPads_ = Input::gamepadCount();
    Press();
}

void FocusNavigator::Draw(RenderDevice& device) const {
    SceneObject* f = focused();
    if (!f) return;
    std::optional<Rect> rect = ScreenRect(*f);
    if (!rect) return;
    Vec2 screen = UiSystem::screenSize();
    float thickness = std::max(3.0f, std::round(std::min(screen.x, screen.y) * 0.009f));
    float gap = thickness;
    // Device pixels are y down.
    Rect r{rect->x - gap - thickness, screen.y - rect->yMax() - gap - thickness, rect->width + 2 * (gap + thickness),
           rect->height + 2 * (gap + thickness)};
    float pulse = 0.8f + 0.2f * std::sin(static_cast<float>(Time::unscaledTime) * 6.0f);
    Color edge = edgeColor;
    Ring(device, {r.x - 3, r.y - 3, r.width + 6, r.height + 6}, thickness + 6, edge);
    Color ring = ringColor;
    ring.a *= pulse;
    Ring(device, r, thickness, ring);
}

}  // namespace engine
