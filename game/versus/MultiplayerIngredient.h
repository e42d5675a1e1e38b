// SPDX-License-Identifier: MIT
#pragma once

#include "game/round/IngredientBase.h"
#include "game/versus/NetworkingGameState.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetworkStream.h"

namespace engine {
class Object;
class SceneObject;
}  // namespace engine
namespace net {
class NetworkView;
}

// The versus form of the soft-body ingredient. On its owner's device it travels its course at
// half the single-player speed, takes its player's tap, drops when the match says so and
// reports how it ended through the player's properties. On the other device it is a copy with
// no physics at all that follows the owner's streamed position, unseen until the first value.
class MultiplayerIngredient : public engine::Behaviour<MultiplayerIngredient, IngredientBase>,
                              public net::NetworkObserver {
public:
    static constexpr float INITIAL_SMOOTH = 0;
    static constexpr float REAL_SMOOTH = 0.1f;
    static constexpr float BASE_STEP = 0.05f;
    static constexpr float ARRIVED = 0.00001f;
    // Seconds after the drop after which one that has touched nothing counts as lost.
    static constexpr float LOST_AFTER = 2 * STABILIZATION_TIME;

    // What the ingredient asks of the match it plays in. The match hands itself to every
    // ingredient it creates or copies from the other device; a copy of an ingredient keeps its
    // match. Without one (outside a match, or once it is gone) it neither travels nor takes the
    // tap, reports nothing, and a lost one is simply destroyed.
    class Match {
    public:
        virtual ~Match() = default;
        virtual NetworkingGameState gameState() const = 0;
        virtual void SetReadyState(bool ready, NetworkingGameState state) = 0;
        virtual void SetStabilized(bool stabilized) = 0;
        virtual void PlayChooseSound(bool local) = 0;
        virtual void NetworkDestroy(engine::SceneObject& object) = 0;
    };

    // Scene-configured: the root's view, which carries the position stream and says who owns it.
    engine::Ref<net::NetworkView> SyncView;

    // `match` is an engine object too (the match component): the link ends when it is destroyed.
    void SetMatch(Match* match);
    Match* match() const;

    void Init(::Course* course, int startIndex, engine::Transform* lineParent) override;
    void StartFalling() override;
    void StartStabilizing() override;
    void HandleKillCollider() override;

    bool IsMine() const;
    bool hasChosenSpot() const { return _hasChosenSpot; }
    bool sentResult() const { return _sentResult; }
    bool isPassiveCopy() const { return _passive; }
    engine::Vec2 receivedPosition() const { return _receivedPosition; }

    // Component
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // NetworkObserver: the root's world (x, y).
    void OnNetworkSerialize(net::NetworkStream& stream, std::int32_t sender) override;

protected:
    void HandleLose() override;
    void HandleSuccess() override;

private:
    // Who owns it is known only once the network has given the views their identities, which is
    // after creation: decided at the first step or frame, whichever comes first.
    void SettleRole();
    void MakePassive();
    void SendStabilizeResult(bool stabilized);
    // A settled part of our stack never moves again: its last pose goes out at once and its views
    // stop streaming, so a stream send visits only what can still move.
    void StopStreaming();

    engine::Ref<engine::Transform> _lineParent;
    // The match's life and its answers: one object seen through two of its bases.
    engine::Ref<engine::Object> _matchObject;
    Match* _match = nullptr;
    bool _hasChosenSpot = false;
    engine::Vec3 _vel{};
    float _smoothTime = INITIAL_SMOOTH;
    bool _sentResult = false;
    engine::Vec2 _receivedPosition{};
    bool _firstTake = true;
    bool _hitKillCollider = false;
    bool _roleSettled = false;
    bool _passive = false;
    bool _settled = false;
    bool _dropped = false;
    double _droppedAt = 0;
    std::uint64_t _drawnVersion = 0;
};
