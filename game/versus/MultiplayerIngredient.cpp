// SPDX-License-Identifier: MIT
#include "game/versus/MultiplayerIngredient.h"

#include <algorithm>
#include <cmath>

#include "game/round/CameraManager.h"
#include "game/round/Course.h"
#include "game/round/Segment.h"
#include "game/shared/Helpers.h"
#include "game/versus/MultiplayerEventCodes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/LineRenderer.h"

using engine::Vec3;

void MultiplayerIngredient::SetMatch(Match* match) {
    _match = match;
    _matchObject.Reset(dynamic_cast<engine::Object*>(match));
}

MultiplayerIngredient::Match* MultiplayerIngredient::match() const {
    return _matchObject ? _match : nullptr;
}

bool MultiplayerIngredient::IsMine() const {
    return !SyncView || SyncView->IsMine();
}

void MultiplayerIngredient::SettleRole() {
    if (_roleSettled) return;
    _roleSettled = true;
    if (!IsMine()) MakePassive();
}

void MultiplayerIngredient::MakePassive() {
    _passive = true;
    if (_renderer) _renderer->SetEnabled(false);
    engine::SceneObject& root = sceneObject();
    // In this order: joints hold bodies, and segments hold both.
    for (auto* c : root.GetComponentsInChildren<engine::Collider2D>(true)) engine::Destroy(c);
    for (auto* j : root.GetComponentsInChildren<engine::HingeJoint2D>(true)) engine::Destroy(j);
    for (auto* b : root.GetComponentsInChildren<engine::Rigidbody2D>(true)) engine::Destroy(b);
    for (auto* s : root.GetComponentsInChildren<Segment>(true)) engine::Destroy(s);
    Segments.clear();
}

void MultiplayerIngredient::Init(::Course* course, int startIndex, engine::Transform* lineParent) {
    // The template's look: versus ingredients do not wear the player's skins.
    _lineParent = lineParent;
    Course = course;
    CourseIndex = startIndex + 1;
    Vec3 base = lineParent ? lineParent->position() : Vec3{};
    CurrentCourseTarget = (course ? course->GetPosition(startIndex) : Vec3{}) + base;
}

void MultiplayerIngredient::Start() {
    SettleRole();
    IngredientBase::Start();
}

void MultiplayerIngredient::FixedUpdate() {
    SettleRole();
    if (_settled) return;
    if (_passive) {
        // Follows the owner; with no value yet the smoothing time is 0 and it jumps there.
        Vec3 p = transform().position();
        Vec3 goal{_receivedPosition.x, _receivedPosition.y, p.z};
        float dt = engine::Time::fixedDeltaTime;
        float x = CameraManager::SmoothDamp(p.x, goal.x, _vel.x, _smoothTime, dt);
        float y = CameraManager::SmoothDamp(p.y, goal.y, _vel.y, _smoothTime, dt);
        // Close enough is there: a copy at rest is not moved again, so its line is not redrawn.
        if (std::fabs(goal.x - x) < 1e-4f && std::fabs(goal.y - y) < 1e-4f) {
            x = goal.x;
            y = goal.y;
            _vel = {};
        }
        if (x != p.x || y != p.y) transform().SetPosition({x, y, p.z});
        if (!_firstTake) {
            if (_renderer) _renderer->SetEnabled(true);
            _smoothTime = REAL_SMOOTH;
        }
        return;
    }
    // One that never meets anything (nor the kill line) must not hold the match for ever.
    if (_dropped && !_sentResult && !Stabilizing && engine::Time::time - _droppedAt > LOST_AFTER) {
        engine::Log::Info("versus: the ingredient met nothing after its drop; it counts as lost");
        HandleLose();
        return;
    }
    Match* match = this->match();
    if (!match || match->gameState() != NetworkingGameState::PlayingRound || _hasChosenSpot) return;
    float maxStep = (::Course::CurrentSpeedModifier + BASE_STEP) * 0.5f;
    Vec3 next = engine::math::MoveTowards(transform().position(), CurrentCourseTarget, maxStep);
    transform().SetPosition(next);
    if (Vec3::Distance(next, CurrentCourseTarget) < ARRIVED) {
        Vec3 base = _lineParent ? _lineParent->position() : Vec3{};
        if (Course) CurrentCourseTarget = Course->GetPosition(CourseIndex) + base;
        ++CourseIndex;
    }
}

void MultiplayerIngredient::Update() {
    SettleRole();
    if (_passive || _hasChosenSpot) return;
    Match* match = this->match();
    if (!match || match->gameState() != NetworkingGameState::PlayingRound) return;
    if (engine::Time::timeScale <= 0) return;
    if (!Helpers::DropPressed()) return;
    _hasChosenSpot = true;
    match->SetReadyState(true, NetworkingGameState::PlayingRound);
    match->PlayChooseSound(true);
    if (auto* client = SyncView ? SyncView->client() : nullptr)
        client->RaiseEvent(static_cast<std::uint8_t>(MultiplayerEventCodes::PlayChooseSound));
}

void MultiplayerIngredient::LateUpdate() {
    // A settled part of our own stack is static: its line was drawn when it froze.
    if (_settled) return;
    if (_passive) {
        // A copy only moves when the network moves it.
        std::uint64_t version = transform().version();
        for (auto& child : _children)
            if (child) version = std::max(version, child->versionBelow(transform()));
        if (version == _drawnVersion) return;
        _drawnVersion = version;
    }
    UpdateLine();
}

void MultiplayerIngredient::StartFalling() {
    IngredientBase::StartFalling();
    _dropped = true;
    _droppedAt = engine::Time::time;
    // Resting on something since before the drop: no new contact will begin to say so.
    if (AnySegmentTouching()) StartStabilizing();
    // The links' own views stream their poses from now on, as they change.
    for (auto* view : sceneObject().GetComponentsInChildren<net::NetworkView>(true))
        if (view != SyncView.get()) view->Synchronization = net::SyncMode::UnreliableOnChange;
}

void MultiplayerIngredient::StartStabilizing() {
    // A touch while it still travels decides nothing: the outcome is the drop's.
    if (Stabilizing || _passive || !IsMine() || !_dropped) return;
    Stabilizing = true;
    StartCoroutine(WaitForStabilize());
}

void MultiplayerIngredient::HandleSuccess() {
    for (auto& segment : Segments)
        if (segment) segment->SetStatic();
    UpdateLine();
    _settled = true;
    StopStreaming();
    SendStabilizeResult(true);
    // It stays as part of the stack, but nothing of it runs each frame any more: as in single
    // player, a stack of settled ingredients costs a frame nothing.
    SetEnabled(false);
}

void MultiplayerIngredient::StopStreaming() {
    if (net::RoomClient* client = SyncView ? SyncView->client() : nullptr) client->SendStreamsNow();
    for (auto* view : sceneObject().GetComponentsInChildren<net::NetworkView>(true))
        view->Synchronization = net::SyncMode::Off;
}

void MultiplayerIngredient::HandleLose() {
    SendStabilizeResult(false);
    // However it was lost (the kill line, the time limit, a drop that met nothing), it leaves
    // both screens: hidden only here, its copy would stay in the other player's picture.
    if (_passive || !IsMine() || sceneObject().pendingDestroy()) return;
    if (Match* match = this->match())
        match->NetworkDestroy(sceneObject());
    else
        engine::Destroy(&sceneObject());
}

void MultiplayerIngredient::HandleKillCollider() {
    if (_passive || !IsMine() || _hitKillCollider) return;
    _hitKillCollider = true;
    HandleLose();
}

void MultiplayerIngredient::SendStabilizeResult(bool stabilized) {
    if (_sentResult) return;
    _sentResult = true;
    Match* match = this->match();
    if (!match) return;
    match->SetStabilized(stabilized);
    match->SetReadyState(true, NetworkingGameState::Dropping);
}

void MultiplayerIngredient::OnNetworkSerialize(net::NetworkStream& stream, std::int32_t) {
    if (stream.IsWriting()) {
        Vec3 p = transform().position();
        stream.SendNext(p.x);
        stream.SendNext(p.y);
        return;
    }
    // A copy: whatever the owner sends is checked before it moves anything.
    auto x = stream.ReceiveCoordinate();
    auto y = stream.ReceiveCoordinate();
    if (!x || !y) return;
    _firstTake = false;
    _receivedPosition = {*x, *y};
}

void MultiplayerIngredient::RemapReferences(const engine::CloneMap& map) {
    IngredientBase::RemapReferences(map);
    map.Remap(SyncView);
    map.Remap(_lineParent);
    // A match cloned with it is the copy's match; one outside the clone stays as it was.
    map.Remap(_matchObject);
    _match = dynamic_cast<Match*>(_matchObject.get());
}
