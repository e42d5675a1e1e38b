// SPDX-License-Identifier: MIT
#include "game/versus/VersusMatch.h"

#include <algorithm>
#include <utility>

#include "game/presentation/SoundManager.h"
#include "game/presentation/ThemeManager.h"
#include "game/progression/SaveManager.h"
#include "game/round/Course.h"
#include "game/round/ScoreManager.h"
#include "game/round/ScoreNumber.h"
#include "game/round/SpawnManager.h"
#include "game/shared/Helpers.h"
#include "game/versus/MutiplayerInterface.h"
#include "game/versus/PeerValue.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Required.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkObjects.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/net/TemplateRegistry.h"
#include "platform/render/Material.h"
#include "platform/storage/SettingsStore.h"

using engine::Log;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;
using NS = NetworkingGameState;
using storage::SettingsStore;

namespace {

void SetActive(const engine::Ref<SceneObject>& object, bool on) {
    if (object) object->SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void VersusMatch::Awake() {
    _multiIngredientKeys = {{0, "Beetroot - Multi"}, {1, "Cheese - Multi"}, {2, "Lettuce - Multi"},
                            {3, "Meat - Multi"},     {4, "Pickle - Multi"}, {5, "Tomato - Multi"}};
    if (_view)
        _view->RegisterRpc(UPDATE_STATE_CALL, [this](std::int32_t argument, std::int32_t sender) {
            SendUpdateGameState(argument, sender);
        });
    if (net::RoomClient* c = client(); c && _templates) {
        _objects = std::make_shared<net::NetworkObjects>(*c, *_templates);
        _objects->OnCreated = [self = engine::Ref<VersusMatch>(this)](SceneObject& object) {
            if (self) self->HandOver(object);
        };
    }
}

void VersusMatch::OnDestroy() {
    _objects.reset();
}

net::RoomClient* VersusMatch::ClientOf(const net::NetworkView* view) {
    if (view && view->client()) return view->client();
    net::RoomService* service = net::RoomService::Current();
    return service ? &service->client() : nullptr;
}

net::RoomClient* VersusMatch::client() const {
    return ClientOf(_view.get());
}

void VersusMatch::LeaveRoom() {
    if (net::RoomClient* c = client(); c && c->InRoom()) c->LeaveRoom();
}

void VersusMatch::LeaveMode() {
    if (Menu.leaveMode) Menu.leaveMode();
}

engine::Ref<MutiplayerInterface> VersusMatch::MakeHalf(const net::PlayerHandle& player) {
    MutiplayerInterface* half = engine::Instantiate(*_interfacePrefab, {}, 0);
    half->sceneObject().SetActive(true);
    // The end buttons ask this match; a match that is gone answers nothing.
    engine::Ref<VersusMatch> self(this);
    half->Answers.friendMatch = [self] { return self && self->InFriendGame; };
    half->Answers.searchAgain = [self] {
        if (self && self->Menu.searchAgain) self->Menu.searchAgain();
    };
    half->Answers.waitForFriend = [self] {
        if (self) self->WaitForFriendRetry();
    };
    half->Answers.menu = [self] {
        if (self && self->Menu.backToMenu) self->Menu.backToMenu();
    };
    half->Init(player);
    return half;
}

// ---------------------------------------------------------------- the room

void VersusMatch::OpponentEntered() {
    net::RoomClient* c = client();
    // One who is on the way out of the room starts nothing there.
    if (!c || !c->InRoom() || !c->IsMasterClient() || !_view) return;
    Log::Info("versus: a player entered; the host starts the match");
    _view->Rpc(UPDATE_STATE_CALL, static_cast<std::int32_t>(NS::Starting));
    c->SetRoomOpen(false);
}

void VersusMatch::ConnectionLost() {
    if (_propagation) StopCoroutine(_propagation);
    _propagation = 0;
    if (!matchRunning()) {
        BackToMenuAlone("the connection to the room service was lost before the rematch");
    } else if (_gameFinished) {
        NoRematch(true);
    } else {
        // Our own connection went: nobody can tell who won.
        AbandonMatch("the connection to the room service was lost", Ending::ConnectionLost);
    }
}

void VersusMatch::ShowSinglePlayerParts(bool on) {
    for (auto& object : _objectsToDisableForMulti) SetActive(object, on);
}

void VersusMatch::ClearMatchObjects() {
    _inMatch = false;
    if (_propagation) StopCoroutine(_propagation);
    _propagation = 0;
    SetActive(_multiplayerOverlay, false);
    for (MultiplayerData* d : {&_you, &_opponent}) {
        if (d->Interface) engine::Destroy(&d->Interface->sceneObject());
        if (d->Course) engine::Destroy(&d->Course->sceneObject());
        d->Interface = nullptr;
        d->Course = nullptr;
    }
    if (_bottomBun) engine::Destroy(_bottomBun.get());
    _bottomBun = nullptr;
}

// ---------------------------------------------------------------- the match

bool VersusMatch::matchRunning() const {
    return static_cast<bool>(_you.Interface);
}

MutiplayerInterface* VersusMatch::yourInterface() const {
    return _you.Interface.get();
}

MutiplayerInterface* VersusMatch::opponentInterface() const {
    return _opponent.Interface.get();
}

void VersusMatch::SendUpdateGameState(std::int32_t state, std::int32_t sender) {
    net::RoomClient* c = client();
    if (!c || sender != c->MasterActor()) {
        Log::Error("versus: ignored \"" + std::string(UPDATE_STATE_CALL) + "\" from player " +
                   std::to_string(sender) + ", who is not the room's host");
        return;
    }
    auto next = PeerValue::State(state);
    if (!next) return;
    UpdateNetworkingGameState(*next);
}

bool VersusMatch::Follows(bool inMatch, bool finished, NS from, NS to) {
    // Outside a match only a new one begins; a match that is running never begins again.
    if (!inMatch) return to == NS::Starting;
    // After the end of a match only a rematch moves anything on.
    if (finished) return (from == NS::EndGame && to == NS::RestartGame) || (from == NS::RestartGame && to == NS::Starting);
    switch (from) {
        case NS::Starting: return to == NS::PrepareSpawn;
        case NS::PrepareSpawn: return to == NS::Spawning;
        case NS::Spawning: return to == NS::PlayingRound;
        case NS::PlayingRound: return to == NS::Dropping;
        case NS::Dropping: return to == NS::Deciding;
        case NS::Deciding: return to == NS::PrepareSpawn || to == NS::EndGame;
        case NS::EndGame: return to == NS::RestartGame;
        case NS::RestartGame: return to == NS::Starting;
    }
    return false;
}

void VersusMatch::UpdateNetworkingGameState(NetworkingGameState state) {
    if (!PeerValue::State(static_cast<std::int64_t>(state))) return;
    if (!Follows(_inMatch, _gameFinished, GameState, state)) {
        Log::Error(std::string("versus: refused the state ") + ToString(state) + " in " +
                   (_inMatch ? ToString(GameState) : "no match") + (_gameFinished ? " (the match is over)" : "") +
                   ": it does not follow");
        return;
    }
    if (net::RoomClient* c = client())
        c->SetLocalPlayerProperties({{STATE, static_cast<std::int32_t>(state)}, {READY, false}});
    GameState = state;
    switch (state) {
        case NS::Starting: HandleStarting(); break;
        case NS::PrepareSpawn: HandlePrepareSpawn(); break;
        case NS::Spawning: HandleSpawning(); break;
        case NS::PlayingRound: HandlePlayingRound(); break;
        case NS::Dropping: HandleDropping(); break;
        case NS::Deciding: HandleDeciding(); break;
        case NS::EndGame: HandleEndGame(); break;
        case NS::RestartGame: HandleRestartGame(); break;
    }
}

void VersusMatch::SetReadyState(bool ready, NetworkingGameState state) {
    if (net::RoomClient* c = client())
        c->SetLocalPlayerProperties({{READY, ready}, {STATE, static_cast<std::int32_t>(state)}});
}

void VersusMatch::SetStabilized(bool stabilized) {
    if (net::RoomClient* c = client()) c->SetLocalPlayerProperties({{STABILIZED, stabilized}});
}

bool VersusMatch::AllReady() {
    net::RoomClient* c = client();
    if (!c) return false;
    for (const net::PlayerHandle& p : c->PlayerList()) {
        const net::Value* r = p->Get(READY);
        // Not yet written reads as not ready; a value of the wrong kind is refused.
        if (!r) return false;
        auto ready = PeerValue::Bool(r, READY);
        if (!ready) {
            AbandonMatch(BAD_PEER_VALUE);
            return false;
        }
        if (!*ready) return false;
        auto state = PeerValue::State(p->Get(STATE), STATE);
        if (!state) {
            AbandonMatch(BAD_PEER_VALUE);
            return false;
        }
        if (*state != GameState) return false;
    }
    return true;
}

void VersusMatch::StartPropagation(NetworkingGameState next) {
    net::RoomClient* c = client();
    if (!c || !c->IsMasterClient()) return;
    if (_propagation) StopCoroutine(_propagation);
    _propagation = StartCoroutine(PropagateNextStateWhenReady(next));
}

engine::Coroutine VersusMatch::PropagateNextStateWhenReady(NetworkingGameState next) {
    while (true) {
        if (_gameFinished && next != NS::RestartGame && next != NS::Starting) co_return;
        if (AllReady()) {
            if (_view) _view->Rpc(UPDATE_STATE_CALL, static_cast<std::int32_t>(next));
            co_return;
        }
        co_await Helpers::GetWait(PROPAGATION_WAIT);
    }
}

void VersusMatch::HandleStarting() {
    _round = 0;
    _gameFinished = false;
    _abandoned = false;
    _ending = Ending::Played;
    _roundInPlay = false;
    SetNewScore(0);
    SetActive(_multiplayerOverlay, true);
    net::RoomClient* c = client();
    net::PlayerHandle opponent;
    if (c)
        for (const net::PlayerHandle& p : c->PlayerList())
            if (!p->isLocal) {
                opponent = p;
                break;
            }
    if (!opponent || !c || !_interfacePrefab) {
        Log::Error(std::string("versus: the match cannot start: ") + (opponent ? "no interface" : "nobody to play"));
        SetActive(_multiplayerOverlay, false);
        if (_bottomBun) engine::Destroy(_bottomBun.get());
        if (_you.Interface) engine::Destroy(&_you.Interface->sceneObject());
        ShowSinglePlayerParts(true);
        LeaveMode();
        _inMatch = false;
        return;
    }
    _inMatch = true;
    _opponent = MultiplayerData{opponent, nullptr, nullptr, nullptr};
    _you = MultiplayerData{c->LocalPlayer(), nullptr, nullptr, nullptr};
    // The player handles keep the host flag current; it is read when the halves are placed.
    _opponent.Interface = MakeHalf(opponent);
    _you.Interface = MakeHalf(_you.Player);
    ShowSinglePlayerParts(false);
    Vec3 bunAt = _you.Interface->BottomBunAnchor ? _you.Interface->BottomBunAnchor->position() : Vec3{};
    _bottomBun = NetworkInstantiate("Bottom Bun - Multi", bunAt);
    Log::Info("versus: the match begins against " + opponent->nickName + " (actor " + std::to_string(opponent->actorNumber) + ")");
    SetReadyState(true, NS::Starting);
    StartPropagation(NS::PrepareSpawn);
}

void VersusMatch::HandlePrepareSpawn() {
    SetStabilized(false);
    SetReadyState(true, NS::PrepareSpawn);
    net::RoomClient* c = client();
    if (!c || !c->IsMasterClient()) return;
    SpawnManager* spawner = SpawnManager::Instance;
    Course* course = spawner ? spawner->GetNextCourse() : nullptr;
    if (!course) {
        AbandonMatch("there is no course to play on");
        return;
    }
    // The template's own points: the copy that is offset later has as many.
    int n = static_cast<int>(course->_positions.size());
    int start = engine::Random::Range(0, std::max(1, n - 2));
    auto key = std::next(_multiIngredientKeys.begin(),
                         engine::Random::Range(0, static_cast<int>(_multiIngredientKeys.size())))->first;
    c->SetRoomProperties({{INGREDIENT, key}, {COURSE, course->sceneObject().name()}, {START_INDEX, start}});
    StartPropagation(NS::Spawning);
}

void VersusMatch::DestroyCourses() {
    for (MultiplayerData* d : {&_you, &_opponent})
        if (d->Course) {
            engine::Destroy(&d->Course->sceneObject());
            d->Course = nullptr;
        }
}

void VersusMatch::HandleSpawning() {
    DestroyCourses();
    net::RoomClient* c = client();
    SpawnManager* spawner = SpawnManager::Instance;
    if (!c || !spawner || !_you.Interface || !_opponent.Interface) return AbandonMatch(BAD_PEER_VALUE);
    const net::PropertyTable& room = c->RoomProperties();
    auto courseName = PeerValue::CourseName(room.Get(COURSE));
    auto key = PeerValue::IngredientKey(room.Get(INGREDIENT), _multiIngredientKeys);
    Course* original = courseName ? spawner->GetCourseByName(*courseName) : nullptr;
    if (courseName && !original) Log::Error("versus: refused \"c\": no course is named " + *courseName);
    if (!original || !key) return AbandonMatch(BAD_PEER_VALUE);
    auto start = PeerValue::StartIndex(room.Get(START_INDEX), static_cast<int>(original->_positions.size()));
    if (!start) return AbandonMatch(BAD_PEER_VALUE);

    auto [yours, theirs] = GetHightest();
    _you.Interface->SetNewHighestIngredient(yours);
    _opponent.Interface->SetNewHighestIngredient(theirs);
    DealCourse(*original, *spawner);
    MakeOwnIngredient(*key, *start);
    if (_opponent.Interface->LineParent) _opponent.Interface->LineParent->sceneObject().SetActive(true);
    if (_you.Interface->LineParent) _you.Interface->LineParent->sceneObject().SetActive(true);
    if (_lineMaterial)
        _lineMaterial->SetColor(ThemeManager::CurrentTheme == Theme::Dark || !_you.CurrentIngredient
                                    ? _mainLineColor
                                    : _you.CurrentIngredient->LineColor);
    SetReadyState(true, NS::Spawning);
    StartPropagation(NS::PlayingRound);
}

void VersusMatch::DealCourse(Course& original, SpawnManager& spawner) {
    for (MultiplayerData* d : {&_you, &_opponent}) {
        Transform* lineParent = d->Interface->LineParent.get();
        Vec3 at = lineParent ? lineParent->position() : Vec3{};
        Course* copy = engine::Instantiate(original, at, 0, _courseParent.get());
        copy->SetMultiplayerOffset({0, 0, 0});
        d->Course = copy;
        if (lineParent) spawner.DrawMultiplayerLines(*copy, *lineParent);
    }
}

void VersusMatch::MakeOwnIngredient(std::int32_t key, int start) {
    Vec3 courseAt = _you.Course->transform().position();
    SceneObject* made = NetworkInstantiate(_multiIngredientKeys[key], _you.Course->GetPosition(start) + courseAt);
    _you.CurrentIngredient = made ? made->GetComponent<MultiplayerIngredient>() : nullptr;
    if (_you.CurrentIngredient) {
        if (_ingredientParent) made->transform().SetParent(_ingredientParent.get());
        _you.CurrentIngredient->Init(_you.Course.get(), start, _you.Interface->LineParent.get());
    }
}

void VersusMatch::HandlePlayingRound() {
    if (!_roundInPlay) Log::Info("versus: the first round is on");
    _roundInPlay = true;
    StartPropagation(NS::Dropping);
}

void VersusMatch::HandleDropping() {
    for (MultiplayerData* d : {&_opponent, &_you})
        if (d->Interface && d->Interface->LineParent) d->Interface->LineParent->sceneObject().SetActive(false);
    if (_you.CurrentIngredient) {
        _you.CurrentIngredient->StartFalling();
    } else {
        // Nothing of ours falls (it could not be made): report the round lost at once.
        SetStabilized(false);
        SetReadyState(true, NS::Dropping);
    }
    StartPropagation(NS::Deciding);
}

void VersusMatch::HandleDeciding() {
    ++_round;
    SetNewScore(_round);
    net::RoomClient* c = client();
    if (c && c->IsMasterClient() && _you.Player && _opponent.Player) {
        auto mine = PeerValue::Bool(_you.Player->Get(STABILIZED), STABILIZED);
        auto theirs = PeerValue::Bool(_opponent.Player->Get(STABILIZED), STABILIZED);
        if (!mine || !theirs) return AbandonMatch(BAD_PEER_VALUE);
        StartPropagation(*mine && *theirs ? NS::PrepareSpawn : NS::EndGame);
    }
    SetReadyState(true, NS::Deciding);
}

void VersusMatch::HandleEndGame() {
    auto outcome = [](const net::PlayerHandle& p) {
        if (!p) return false;
        return PeerValue::Bool(p->Get(STABILIZED), STABILIZED).value_or(false);
    };
    ExecuteEndGame(outcome(_you.Player), outcome(_opponent.Player), false);
}

void VersusMatch::HandleRestartGame() {
    for (MultiplayerData* d : {&_you, &_opponent})
        if (d->Interface) {
            engine::Destroy(&d->Interface->sceneObject());
            d->Interface = nullptr;
        }
    if (_bottomBun) engine::Destroy(_bottomBun.get());
    _bottomBun = nullptr;
    net::RoomClient* c = client();
    if (c && c->IsMasterClient()) {
        if (_objects) _objects->DestroyAll();
        StartPropagation(NS::Starting);
    }
    SetReadyState(true, NS::RestartGame);
}

void VersusMatch::ExecuteEndGame(bool youWon, bool opponentWon, bool disconnect) {
    if (_gameFinished) return;
    _gameFinished = true;
    // The host moves nothing on once the match is over.
    if (_propagation) StopCoroutine(_propagation);
    _propagation = 0;
    DestroyCourses();
    for (MultiplayerData* d : {&_you, &_opponent})
        if (d->Interface && d->Interface->LineParent) d->Interface->LineParent->sceneObject().SetActive(false);
    const Ending ending = !disconnect ? Ending::Played : _abandoned ? _ending : Ending::OpponentLeft;
    _ending = ending;
    // Only a match that was played out, or left by the opponent, has a winner; and only one that
    // got to its first round counts for the streak.
    const bool told = ending == Ending::Played || ending == Ending::OpponentLeft;
    if (told && _roundInPlay) RecordMatchStats(youWon);

    // The lid, seven above this player's highest point.
    if (Transform* top = GetHightest().first) {
        Vec3 p = top->position();
        NetworkInstantiate("Top Bun - Multi", {p.x, p.y + 7, p.z});
    }
    using MI = MutiplayerInterface;
    const std::string yours = told ? (youWon ? MI::WINNER : MI::LOSER) : "";
    const std::string others = told ? (opponentWon ? MI::WINNER : MI::LOSER) : "";
    ShowEndScreens(yours, others, ending);
    // Nobody is left to ask for a rematch (a random match's PLAY AGAIN searches anew).
    if (disconnect && InFriendGame && _you.Interface) _you.Interface->NoRematch();
    RaiseMatchEnded(yours, others, disconnect, ending);
}

void VersusMatch::ShowEndScreens(const std::string& yours, const std::string& others, Ending ending) {
    using MI = MutiplayerInterface;
    const std::string yourMessage = ending == Ending::ConnectionLost ? MI::CONNECTION_LOST : "";
    const std::string otherMessage = ending == Ending::OpponentLeft    ? MI::OPPONENT_LEFT
                                     : ending == Ending::OpponentFault ? MI::OPPONENT_FAULT
                                                                       : "";
    if (_you.Interface) _you.Interface->StartCoroutine(_you.Interface->ShowEndGameScreen(yours, yourMessage));
    if (_opponent.Interface)
        _opponent.Interface->StartCoroutine(_opponent.Interface->ShowEndGameScreen(others, otherMessage));
}

void VersusMatch::RaiseMatchEnded(const std::string& yours, const std::string& others, bool disconnect,
                                  Ending ending) {
    VersusMatchResult result;
    result.friendMatch = InFriendGame;
    result.rounds = _round;
    result.you = yours;
    result.opponent = others;
    result.disconnected = disconnect;
    result.connectionLost = ending == Ending::ConnectionLost;
    result.winStreak = engine::Require<SaveManager>() ? SaveManager::Instance->SaveData.WinStreak : 0;
    OnMatchEnded.Raise(result);
}

void VersusMatch::RecordMatchStats(bool youWon) {
    if (SaveManager* save = engine::Require<SaveManager>()) {
        save->SaveData.WinStreak = youWon ? save->SaveData.WinStreak + 1 : 0;
        // At once: a player who quits straight after the match must keep the streak.
        save->Save(save->SaveData);
    }
    if (youWon) SettingsStore::SetInt(WINS_STAT, SettingsStore::GetInt(WINS_STAT) + 1);
    if (_round > SettingsStore::GetInt(HIGHEST_STAT)) SettingsStore::SetInt(HIGHEST_STAT, _round);
}

void VersusMatch::AbandonMatch(const std::string& why, Ending ending) {
    if (_gameFinished || !matchRunning()) return;
    Log::Error("versus: the match ends here: " + why);
    _abandoned = true;
    _ending = ending;
    if (_you.CurrentIngredient && !_you.CurrentIngredient->sceneObject().pendingDestroy())
        NetworkDestroy(_you.CurrentIngredient->sceneObject());
    ExecuteEndGame(false, false, true);
    // The other side sees us leave and ends its match too.
    LeaveRoom();
}

void VersusMatch::OpponentDisconnected() {
    if (!_inMatch) return;
    // Whatever the host was waiting for, it waits for nobody now.
    if (_propagation) StopCoroutine(_propagation);
    _propagation = 0;
    if (!matchRunning()) return BackToMenuAlone("the other player left before the rematch began");
    if (_gameFinished) return NoRematch(false);
    if ((GameState == NS::PlayingRound || GameState == NS::Dropping) && _you.CurrentIngredient && !_gameFinished)
        NetworkDestroy(_you.CurrentIngredient->sceneObject());
    ExecuteEndGame(true, false, true);
}

void VersusMatch::NoRematch(bool ownConnection) {
    Log::Info(std::string("versus: no rematch: ") +
              (ownConnection ? "the connection to the room service was lost" : "the other player left"));
    if (_you.Interface) {
        if (ownConnection) _you.Interface->ShowMessage(MutiplayerInterface::CONNECTION_LOST);
        if (InFriendGame) _you.Interface->NoRematch();
    }
    if (_opponent.Interface && !ownConnection) _opponent.Interface->ShowMessage(MutiplayerInterface::OPPONENT_LEFT);
}

void VersusMatch::BackToMenuAlone(const std::string& why) {
    Log::Info("versus: the match is over: " + why);
    ClearMatchObjects();
    ShowSinglePlayerParts(true);
    LeaveMode();
    LeaveRoom();
}

void VersusMatch::WaitForFriendRetry() {
    net::RoomClient* c = client();
    // Nobody to play again with: there is nothing to wait for.
    if (_abandoned || _ending != Ending::Played || !c || !c->InRoom() || c->PlayerList().size() < 2) {
        if (_you.Interface) _you.Interface->NoRematch();
        return;
    }
    SetReadyState(true, NS::EndGame);
    StartPropagation(NS::RestartGame);
}

void VersusMatch::PlayChooseSound(bool local) {
    const audio::AudioClipPtr& clip = local ? _localChooseSound : _opponentChooseSound;
    if (clip && engine::Require<SoundManager>()) SoundManager::Instance->PlaySound(clip, 1, 1);
}

std::pair<Transform*, Transform*> VersusMatch::GetHightest() const {
    Transform* yours = _you.Interface ? _you.Interface->BottomBunAnchor.get() : nullptr;
    Transform* theirs = _opponent.Interface ? _opponent.Interface->BottomBunAnchor.get() : nullptr;
    std::vector<MultiplayerIngredient*> all;
    if (_ingredientParent)
        all = _ingredientParent->sceneObject().GetComponentsInChildren<MultiplayerIngredient>();
    // Copies are made by the network at the root of the scene.
    for (SceneObject* root : sceneObject().scene().RootObjects())
        for (auto* i : root->GetComponents<MultiplayerIngredient>()) all.push_back(i);
    for (MultiplayerIngredient* i : all) {
        Transform* middle = i->MiddleSegment();
        if (!middle || i->sceneObject().pendingDestroy()) continue;
        Transform*& best = i->IsMine() ? yours : theirs;
        if (!best || middle->position().y > best->position().y) best = middle;
    }
    return {yours, theirs};
}

void VersusMatch::SetNewScore(int score) {
    if (!_scoreParent) return;
    std::vector<Transform*> old = _scoreParent->children();
    for (Transform* child : old) {
        // Hidden at once so the row lays out the new digits only.
        child->sceneObject().SetActive(false);
        engine::Destroy(&child->sceneObject());
    }
    if (!_scoreNumberPrefab || !engine::Require<ScoreManager>()) return;
    for (auto& sprite : ScoreManager::Instance->GetNumberImages(score)) {
        SceneObject* digit = engine::Instantiate(_scoreNumberPrefab->sceneObject(), _scoreParent.get());
        if (auto* number = digit->GetComponent<ScoreNumber>()) number->Init(sprite);
    }
}

SceneObject* VersusMatch::NetworkInstantiate(const std::string& templateName, Vec3 position) {
    return _objects ? _objects->Instantiate(templateName, position, 0) : nullptr;
}

void VersusMatch::HandOver(SceneObject& object) {
    for (auto* ingredient : object.GetComponentsInChildren<MultiplayerIngredient>(true)) ingredient->SetMatch(this);
}

void VersusMatch::NetworkDestroy(SceneObject& object) {
    if (!_objects || !_objects->Destroy(&object)) engine::Destroy(&object);
}

void VersusMatch::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_interfacePrefab);
    for (auto& o : _objectsToDisableForMulti) map.Remap(o);
    map.Remap(_multiplayerOverlay);
    map.Remap(_courseParent);
    map.Remap(_ingredientParent);
    map.Remap(_scoreParent);
    map.Remap(_scoreNumberPrefab);
    map.Remap(_view);
}
