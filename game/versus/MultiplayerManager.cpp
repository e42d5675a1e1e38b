// SPDX-License-Identifier: MIT
#include "game/versus/MultiplayerManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <utility>

#include "game/presentation/SoundManager.h"
#include "game/presentation/StatView.h"
#include "game/presentation/ThemeManager.h"
#include "game/progression/SaveManager.h"
#include "game/round/Course.h"
#include "game/round/GameManager.h"
#include "game/round/ScoreManager.h"
#include "game/round/ScoreNumber.h"
#include "game/round/SpawnManager.h"
#include "game/shared/Helpers.h"
#include "game/versus/MultiplayerEventCodes.h"
#include "game/versus/MultiplayerIngredient.h"
#include "game/versus/MutiplayerInterface.h"
#include "game/versus/PeerValue.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/net/NetworkObjects.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/net/TemplateRegistry.h"
#include "platform/render/Material.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using engine::Log;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;
using NS = NetworkingGameState;
using storage::SettingsStore;

namespace {

double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetActive(const engine::Ref<SceneObject>& object, bool on) {
    if (object) object->SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void MultiplayerManager::Awake() {
    Instance = this;
    _multiIngredientKeys = {{0, "Beetroot - Multi"}, {1, "Cheese - Multi"}, {2, "Lettuce - Multi"},
                            {3, "Meat - Multi"},     {4, "Pickle - Multi"}, {5, "Tomato - Multi"}};
    _statNames = {{WINS_STAT, "Wins"}, {HIGHEST_STAT, "Highest"}};
    Course::InMultiplayer = [] { return MultiplayerManager::InMultiplayer; };
    if (_view)
        _view->RegisterRpc(UPDATE_STATE_CALL, [this](std::int32_t argument, std::int32_t sender) {
            SendUpdateGameState(argument, sender);
        });
    if (net::RoomClient* c = client()) {
        c->AddListener(this);
        _listening = true;
        if (_templates) _objects = std::make_shared<net::NetworkObjects>(*c, *_templates);
    }
}

void MultiplayerManager::OnDestroy() {
    net::RoomClient* c = client();
    if (c && c->InRoom()) c->LeaveRoom();
    if (c && _listening) c->RemoveListener(this);
    _objects.reset();
    if (Instance == this) {
        Instance = nullptr;
        InMultiplayer = false;
        Course::InMultiplayer = nullptr;
    }
}

net::RoomClient* MultiplayerManager::client() const {
    if (_view && _view->client()) return _view->client();
    net::RoomService* service = net::RoomService::Current();
    return service ? &service->client() : nullptr;
}

void MultiplayerManager::Update() {
    WaitForRandomOpponent();
    // A service that never answers must not keep the player in Loading.
    if (_content != MultiplayerContent::Loading || _loadingSince < 0) return;
    // Real time: the network answers in seconds of the clock, whatever pace the frames keep.
    if (RealSeconds() - _loadingSince < CONNECT_TIMEOUT) return;
    Log::Error("versus: the room service did not answer in time");
    _loadingSince = -1;
    if (net::RoomClient* c = client(); c && !c->IsConnectedAndReady()) c->Disconnect();
    ToggleContent(MultiplayerContent::Offline);
}

void MultiplayerManager::WaitForRandomOpponent() {
    net::RoomClient* c = client();
    const bool alone = c && c->InRoom() && c->PlayerList().size() == 1;
    if (!alone || InFriendGame || !InMultiplayer || _content != MultiplayerContent::JoiningRandom ||
        matchRunning()) {
        _waitingAloneSince = -1;
        return;
    }
    const double now = RealSeconds();
    if (_waitingAloneSince < 0) {
        _waitingAloneSince = now;
        static std::minstd_rand jitter(std::random_device{}());
        _searchPatience = RANDOM_SEARCH_PATIENCE * (1.0 + std::uniform_real_distribution<double>(0, 1)(jitter));
        return;
    }
    if (now - _waitingAloneSince < _searchPatience) return;
    Log::Info("versus: nobody came; searching again");
    _waitingAloneSince = -1;
    _searchAgain = true;
    c->LeaveRoom();
}

// ---------------------------------------------------------------- menu

void MultiplayerManager::StartMultiplayer() {
    InFriendGame = false;
    InMultiplayer = true;
    _connectedFromMenu = true;
    ToggleMultiplayerMenu(true);
    if (GameManager::Instance) GameManager::Instance->ShowTutorialArrow(false);
    if (engine::Application::internetReachable && client()) {
        ToggleContent(MultiplayerContent::Loading);
        Connect();
        LoadStats();
    } else {
        ToggleContent(MultiplayerContent::Offline);
    }
}

void MultiplayerManager::Connect() {
    _loadingSince = RealSeconds();
    if (net::RoomService* service = net::RoomService::Current(); service && client() == &service->client())
        service->Connect();
    else if (net::RoomClient* c = client())
        c->Connect({"127.0.0.1", net::kDefaultServerPort});
}

void MultiplayerManager::ToggleMultiplayerMenu(bool on) {
    if (!_group) return;
    engine::Tweens::To(*_group, &engine::CanvasGroup::alpha, on ? 1.0f : 0.0f, 0.3f);
    _group->blocksRaycasts = on;
    _group->interactable = on;
}

void MultiplayerManager::LeaveMultiplayer() {
    InMultiplayer = false;
    ToggleMultiplayerMenu(false);
    if (GameManager::Instance) GameManager::Instance->ShowTutorialArrow(true);
}

void MultiplayerManager::ToggleContent(MultiplayerContent c) {
    _content = c;
    if (c != MultiplayerContent::Loading) _loadingSince = -1;
    SetActive(_offlineMessage, c == MultiplayerContent::Offline);
    SetActive(_loadingContent, c == MultiplayerContent::Loading);
    SetActive(_finishedLoadingContent, c == MultiplayerContent::Initialized);
    SetActive(_vsRandomContent, c == MultiplayerContent::JoiningRandom);
    SetActive(_vsFriendContent, c == MultiplayerContent::VsFriend);
}

std::string MultiplayerManager::RoomCountLine(int n) {
    if (n <= 0) return {};
    return std::to_string(n) + " player" + (n == 1 ? "" : "s") + " online";
}

void MultiplayerManager::CheckRooms() {
    net::RoomClient* c = client();
    if (_roomCountText && c) _roomCountText->text = RoomCountLine(c->RoomsInUse());
}

void MultiplayerManager::OnConnectedToMaster() {
    net::RoomClient* c = client();
    if (!c) return;
    CheckRooms();
    c->SetLocalPlayerProperties({{READY, false}});
    if (SettingsStore::HasKey(USERNAME_KEY)) {
        c->SetNickName(SettingsStore::GetString(USERNAME_KEY));
    } else if (c->NickName().empty()) {
        std::string name = SaveManager::Instance ? SaveManager::Instance->SaveData.Name : std::string();
        c->SetNickName(name.empty() ? DEFAULT_NAME : name);
    }
    // A stored name that is empty is never sent as it is.
    if (c->NickName().empty()) c->SetNickName(DEFAULT_NAME);
    if (_usernameText) _usernameText->text = c->NickName();
    if (!InMultiplayer) return;  // the mode was closed while the connection was on its way
    const bool searchAgain = std::exchange(_searchAgain, false);
    if (searchAgain && _content == MultiplayerContent::JoiningRandom)
        VsRandom();
    else if (_connectedFromMenu)
        ToggleContent(MultiplayerContent::Initialized);
    else
        VsRandom();
}

void MultiplayerManager::OnDisconnected(const std::string& reason) {
    Log::Info("versus: " + reason);
    if (_inMatch) {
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
        return;
    }
    if (InMultiplayer && _content == MultiplayerContent::Loading) ToggleContent(MultiplayerContent::Offline);
}

void MultiplayerManager::OnRoomCountChanged(int) {
    CheckRooms();
}

void MultiplayerManager::ChangeUsername() {
    net::RoomClient* c = client();
    if (_usernameInput) _usernameInput->SetText(c ? c->NickName() : std::string());
    SetActive(_usernameSetParent, false);
    SetActive(_changeUsernameParent, true);
}

void MultiplayerManager::SetUsername() {
    std::string name = _usernameInput ? _usernameInput->text() : std::string();
    if (name.empty()) {
        name = DEFAULT_NAME;
        if (_usernameInput) _usernameInput->SetText(name);
    }
    if (net::RoomClient* c = client()) c->SetNickName(name);
    if (_usernameText) _usernameText->text = name;
    SettingsStore::SetString(USERNAME_KEY, name);
    SetActive(_usernameSetParent, true);
    SetActive(_changeUsernameParent, false);
}

void MultiplayerManager::LoadStats() {
    if (_statParent) {
        std::vector<Transform*> rows = _statParent->children();
        for (Transform* row : rows) engine::Destroy(&row->sceneObject());
    }
    SetActive(_loadingStatsText, true);
    SetActive(_failedStatsText, false);
    // The figures are this device's own: the profile's streak and the counts kept beside it.
    if (!_statParent || !_statViewPrefab) {
        SetActive(_loadingStatsText, false);
        SetActive(_failedStatsText, true);
        return;
    }
    const int streak = SaveManager::Instance ? SaveManager::Instance->SaveData.WinStreak : 0;
    const std::pair<std::string, int> rows[] = {
        {"Win streak", streak},
        {_statNames[WINS_STAT], SettingsStore::GetInt(WINS_STAT)},
        {_statNames[HIGHEST_STAT], SettingsStore::GetInt(HIGHEST_STAT)},
    };
    for (const auto& [label, value] : rows) {
        StatView* row = engine::Instantiate(*_statViewPrefab, {}, 0, _statParent.get());
        row->sceneObject().SetActive(true);
        row->Init(label, std::to_string(value));
    }
    SetActive(_loadingStatsText, false);
}

void MultiplayerManager::VsRandom() {
    net::RoomClient* c = client();
    if (c) c->JoinRandomRoom();
    ToggleContent(MultiplayerContent::JoiningRandom);
}

void MultiplayerManager::OnJoinRandomFailed(net::ErrorCode, const std::string& why) {
    Log::Info("versus: no room to join (" + why + "): opening one to wait in");
    if (net::RoomClient* c = client()) c->CreateRoom({}, net::RoomOptions{2, true, true});
}

void MultiplayerManager::VsFriendButtonClicked() {
    InFriendGame = true;
    ToggleContent(MultiplayerContent::VsFriend);
    ShowFriendPanel(_friendQuestionContent.get());
}

void MultiplayerManager::ShowFriendPanel(SceneObject* only) {
    for (const auto* panel : {&_friendQuestionContent, &_createFriendRoomLoading, &_joinFriendRoomContent})
        if (*panel) (*panel)->SetActive(panel->get() == only);
}

std::string MultiplayerManager::MakeFriendCode() {
    const std::string letters = RANDOM_LETTERS;
    std::string code;
    for (int i = 0; i < FRIEND_CODE_LENGTH; ++i)
        code += letters[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(letters.size())))];
    return code;
}

std::string MultiplayerManager::FriendRoomName(const std::string& typed) {
    std::string name = typed;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return name;
}

void MultiplayerManager::CreateFriendRoomClicked() {
    ShowFriendPanel(_createFriendRoomLoading.get());
    _roomCode = MakeFriendCode();
    if (_codeText) _codeText->text = _roomCode;
    JoinFriendRoom(FriendRoomName(_roomCode));
}

void MultiplayerManager::JoinFriendRoomClicked() {
    ShowFriendPanel(_joinFriendRoomContent.get());
    std::string typed = _codeInput ? _codeInput->text() : std::string();
    if (typed.empty()) return;  // nothing typed yet: the panel waits for a code
    JoinFriendRoom(FriendRoomName(typed));
}

void MultiplayerManager::JoinFriendRoom(const std::string& roomName) {
    if (net::RoomClient* c = client()) c->JoinOrCreateRoom(roomName, net::RoomOptions{2, false, true});
}

void MultiplayerManager::LeaveRoom() {
    if (net::RoomClient* c = client(); c && c->InRoom()) c->LeaveRoom();
}

void MultiplayerManager::OnPlayerEnteredRoom(const net::PlayerHandle&) {
    net::RoomClient* c = client();
    // One who is on the way out of the room starts nothing there.
    if (!c || !c->InRoom() || !c->IsMasterClient() || !_view) return;
    Log::Info("versus: a player entered; the host starts the match");
    _view->Rpc(UPDATE_STATE_CALL, static_cast<std::int32_t>(NS::Starting));
    c->SetRoomOpen(false);
}

void MultiplayerManager::OnPlayerLeftRoom(const net::PlayerHandle&) {
    OpponentDisconnected();
}

void MultiplayerManager::OnEvent(std::uint8_t code, const net::Value&, std::int32_t) {
    if (code == static_cast<std::uint8_t>(MultiplayerEventCodes::PlayChooseSound)) PlayChooseSound(false);
}

void MultiplayerManager::ShowSinglePlayerParts(bool on) {
    for (auto& object : _objectsToDisableForMulti) SetActive(object, on);
}

void MultiplayerManager::ClearMatchObjects() {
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

void MultiplayerManager::EndGameMenuClicked() {
    LeaveMultiplayer();
    ClearMatchObjects();
    ShowSinglePlayerParts(true);
    // Leaving tells a friend who asked for a rematch that nobody is coming.
    LeaveRoom();
}

void MultiplayerManager::PlayAgainClicked() {
    _connectedFromMenu = false;
    ClearMatchObjects();
    ShowSinglePlayerParts(true);
    ToggleMultiplayerMenu(true);
    ToggleContent(MultiplayerContent::JoiningRandom);
    net::RoomClient* c = client();
    if (c && !c->IsConnected()) {
        // The connection went with the match: the search starts once it is back.
        ToggleContent(MultiplayerContent::Loading);
        Connect();
        return;
    }
    LeaveRoom();
}

// ---------------------------------------------------------------- the match

bool MultiplayerManager::matchRunning() const {
    return static_cast<bool>(_you.Interface);
}

MutiplayerInterface* MultiplayerManager::yourInterface() const {
    return _you.Interface.get();
}

MutiplayerInterface* MultiplayerManager::opponentInterface() const {
    return _opponent.Interface.get();
}

void MultiplayerManager::SendUpdateGameState(std::int32_t state, std::int32_t sender) {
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

bool MultiplayerManager::Follows(bool inMatch, bool finished, NS from, NS to) {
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

void MultiplayerManager::UpdateNetworkingGameState(NetworkingGameState state) {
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

void MultiplayerManager::SetReadyState(bool ready, NetworkingGameState state) {
    if (net::RoomClient* c = client())
        c->SetLocalPlayerProperties({{READY, ready}, {STATE, static_cast<std::int32_t>(state)}});
}

void MultiplayerManager::SetStabilized(bool stabilized) {
    if (net::RoomClient* c = client()) c->SetLocalPlayerProperties({{STABILIZED, stabilized}});
}

bool MultiplayerManager::AllReady() {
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

void MultiplayerManager::StartPropagation(NetworkingGameState next) {
    net::RoomClient* c = client();
    if (!c || !c->IsMasterClient()) return;
    if (_propagation) StopCoroutine(_propagation);
    _propagation = StartCoroutine(PropagateNextStateWhenReady(next));
}

engine::Coroutine MultiplayerManager::PropagateNextStateWhenReady(NetworkingGameState next) {
    while (true) {
        if (_gameFinished && next != NS::RestartGame && next != NS::Starting) co_return;
        if (AllReady()) {
            if (_view) _view->Rpc(UPDATE_STATE_CALL, static_cast<std::int32_t>(next));
            co_return;
        }
        co_await Helpers::GetWait(PROPAGATION_WAIT);
    }
}

void MultiplayerManager::HandleStarting() {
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
        LeaveMultiplayer();
        _inMatch = false;
        return;
    }
    _inMatch = true;
    _opponent = MultiplayerData{opponent, nullptr, nullptr, nullptr};
    _you = MultiplayerData{c->LocalPlayer(), nullptr, nullptr, nullptr};
    // The player handles keep the host flag current; it is read when the halves are placed.
    _opponent.Interface = engine::Instantiate(*_interfacePrefab, {}, 0);
    _opponent.Interface->sceneObject().SetActive(true);
    _opponent.Interface->Init(opponent);
    _you.Interface = engine::Instantiate(*_interfacePrefab, {}, 0);
    _you.Interface->sceneObject().SetActive(true);
    _you.Interface->Init(_you.Player);
    ShowSinglePlayerParts(false);
    Vec3 bunAt = _you.Interface->BottomBunAnchor ? _you.Interface->BottomBunAnchor->position() : Vec3{};
    _bottomBun = NetworkInstantiate("Bottom Bun - Multi", bunAt);
    Log::Info("versus: the match begins against " + opponent->nickName + " (actor " + std::to_string(opponent->actorNumber) + ")");
    SetReadyState(true, NS::Starting);
    StartPropagation(NS::PrepareSpawn);
}

void MultiplayerManager::HandlePrepareSpawn() {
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

void MultiplayerManager::HandleSpawning() {
    for (MultiplayerData* d : {&_you, &_opponent})
        if (d->Course) {
            engine::Destroy(&d->Course->sceneObject());
            d->Course = nullptr;
        }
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

    for (MultiplayerData* d : {&_you, &_opponent}) {
        Transform* lineParent = d->Interface->LineParent.get();
        Vec3 at = lineParent ? lineParent->position() : Vec3{};
        Course* copy = engine::Instantiate(*original, at, 0, _courseParent.get());
        copy->SetMultiplayerOffset({0, 0, 0});
        d->Course = copy;
        if (lineParent) spawner->DrawLines(*copy, *lineParent, true);
    }

    Vec3 courseAt = _you.Course->transform().position();
    SceneObject* made = NetworkInstantiate(_multiIngredientKeys[*key], _you.Course->GetPosition(*start) + courseAt);
    _you.CurrentIngredient = made ? made->GetComponent<MultiplayerIngredient>() : nullptr;
    if (_you.CurrentIngredient) {
        if (_ingredientParent) made->transform().SetParent(_ingredientParent.get());
        _you.CurrentIngredient->Init(_you.Course.get(), *start, _you.Interface->LineParent.get());
    }
    if (_opponent.Interface->LineParent) _opponent.Interface->LineParent->sceneObject().SetActive(true);
    if (_you.Interface->LineParent) _you.Interface->LineParent->sceneObject().SetActive(true);
    if (_lineMaterial)
        _lineMaterial->SetColor(ThemeManager::CurrentTheme == Theme::Dark || !_you.CurrentIngredient
                                    ? _mainLineColor
                                    : _you.CurrentIngredient->LineColor);
    SetReadyState(true, NS::Spawning);
    StartPropagation(NS::PlayingRound);
}

void MultiplayerManager::HandlePlayingRound() {
    if (!_roundInPlay) Log::Info("versus: the first round is on");
    _roundInPlay = true;
    StartPropagation(NS::Dropping);
}

void MultiplayerManager::HandleDropping() {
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

void MultiplayerManager::HandleDeciding() {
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

void MultiplayerManager::HandleEndGame() {
    auto outcome = [](const net::PlayerHandle& p) {
        if (!p) return false;
        return PeerValue::Bool(p->Get(STABILIZED), STABILIZED).value_or(false);
    };
    ExecuteEndGame(outcome(_you.Player), outcome(_opponent.Player), false);
}

void MultiplayerManager::HandleRestartGame() {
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

void MultiplayerManager::ExecuteEndGame(bool youWon, bool opponentWon, bool disconnect) {
    if (_gameFinished) return;
    _gameFinished = true;
    // The host moves nothing on once the match is over.
    if (_propagation) StopCoroutine(_propagation);
    _propagation = 0;
    for (MultiplayerData* d : {&_you, &_opponent})
        if (d->Course) {
            engine::Destroy(&d->Course->sceneObject());
            d->Course = nullptr;
        }
    for (MultiplayerData* d : {&_you, &_opponent})
        if (d->Interface && d->Interface->LineParent) d->Interface->LineParent->sceneObject().SetActive(false);
    const Ending ending = !disconnect ? Ending::Played : _abandoned ? _ending : Ending::OpponentLeft;
    _ending = ending;
    // Only a match that was played out, or left by the opponent, has a winner; and only one that
    // got to its first round counts for the streak.
    const bool told = ending == Ending::Played || ending == Ending::OpponentLeft;
    if (told && _roundInPlay) RecordMatchStats(youWon);

    auto [top, theirs] = GetHightest();
    (void)theirs;
    if (top) {
        Vec3 p = top->position();
        NetworkInstantiate("Top Bun - Multi", {p.x, p.y + 7, p.z});
    }
    using MI = MutiplayerInterface;
    const std::string yours = told ? (youWon ? MI::WINNER : MI::LOSER) : "";
    const std::string others = told ? (opponentWon ? MI::WINNER : MI::LOSER) : "";
    const std::string yourMessage = ending == Ending::ConnectionLost ? MI::CONNECTION_LOST : "";
    const std::string otherMessage = ending == Ending::OpponentLeft    ? MI::OPPONENT_LEFT
                                     : ending == Ending::OpponentFault ? MI::OPPONENT_FAULT
                                                                       : "";
    if (_you.Interface) _you.Interface->StartCoroutine(_you.Interface->ShowEndGameScreen(yours, yourMessage));
    if (_opponent.Interface)
        _opponent.Interface->StartCoroutine(_opponent.Interface->ShowEndGameScreen(others, otherMessage));
    // Nobody is left to ask for a rematch (a random match's PLAY AGAIN searches anew).
    if (disconnect && InFriendGame && _you.Interface) _you.Interface->NoRematch();

    VersusMatchResult result;
    result.friendMatch = InFriendGame;
    result.rounds = _round;
    result.you = yours;
    result.opponent = others;
    result.disconnected = disconnect;
    result.connectionLost = ending == Ending::ConnectionLost;
    result.winStreak = SaveManager::Instance ? SaveManager::Instance->SaveData.WinStreak : 0;
    OnMatchEnded.Raise(result);
}

void MultiplayerManager::RecordMatchStats(bool youWon) {
    if (SaveManager* save = SaveManager::Instance) {
        save->SaveData.WinStreak = youWon ? save->SaveData.WinStreak + 1 : 0;
        // At once: a player who quits straight after the match must keep the streak.
        save->Save(save->SaveData);
    }
    if (youWon) SettingsStore::SetInt(WINS_STAT, SettingsStore::GetInt(WINS_STAT) + 1);
    if (_round > SettingsStore::GetInt(HIGHEST_STAT)) SettingsStore::SetInt(HIGHEST_STAT, _round);
}

void MultiplayerManager::AbandonMatch(const std::string& why, Ending ending) {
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

void MultiplayerManager::OpponentDisconnected() {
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

void MultiplayerManager::NoRematch(bool ownConnection) {
    Log::Info(std::string("versus: no rematch: ") +
              (ownConnection ? "the connection to the room service was lost" : "the other player left"));
    if (_you.Interface) {
        if (ownConnection) _you.Interface->ShowMessage(MutiplayerInterface::CONNECTION_LOST);
        if (InFriendGame) _you.Interface->NoRematch();
    }
    if (_opponent.Interface && !ownConnection) _opponent.Interface->ShowMessage(MutiplayerInterface::OPPONENT_LEFT);
}

void MultiplayerManager::BackToMenuAlone(const std::string& why) {
    Log::Info("versus: the match is over: " + why);
    ClearMatchObjects();
    ShowSinglePlayerParts(true);
    LeaveMultiplayer();
    LeaveRoom();
}

void MultiplayerManager::WaitForFriendRetry() {
    net::RoomClient* c = client();
    // Nobody to play again with: there is nothing to wait for.
    if (_abandoned || _ending != Ending::Played || !c || !c->InRoom() || c->PlayerList().size() < 2) {
        if (_you.Interface) _you.Interface->NoRematch();
        return;
    }
    SetReadyState(true, NS::EndGame);
    StartPropagation(NS::RestartGame);
}

void MultiplayerManager::PlayChooseSound(bool local) {
    const audio::AudioClipPtr& clip = local ? _localChooseSound : _opponentChooseSound;
    if (clip && SoundManager::Instance) SoundManager::Instance->PlaySound(clip, 1, 1);
}

std::pair<Transform*, Transform*> MultiplayerManager::GetHightest() const {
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

void MultiplayerManager::SetNewScore(int score) {
    if (!_scoreParent) return;
    std::vector<Transform*> old = _scoreParent->children();
    for (Transform* child : old) {
        // Hidden at once so the row lays out the new digits only.
        child->sceneObject().SetActive(false);
        engine::Destroy(&child->sceneObject());
    }
    if (!_scoreNumberPrefab || !ScoreManager::Instance) return;
    for (auto& sprite : ScoreManager::Instance->GetNumberImages(score)) {
        SceneObject* digit = engine::Instantiate(_scoreNumberPrefab->sceneObject(), _scoreParent.get());
        if (auto* number = digit->GetComponent<ScoreNumber>()) number->Init(sprite);
    }
}

SceneObject* MultiplayerManager::NetworkInstantiate(const std::string& templateName, Vec3 position) {
    return _objects ? _objects->Instantiate(templateName, position, 0) : nullptr;
}

void MultiplayerManager::NetworkDestroy(SceneObject& object) {
    if (!_objects || !_objects->Destroy(&object)) engine::Destroy(&object);
}

void MultiplayerManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_group);
    map.Remap(_loadingContent);
    map.Remap(_finishedLoadingContent);
    map.Remap(_vsRandomContent);
    map.Remap(_offlineMessage);
    map.Remap(_roomCountText);
    map.Remap(_interfacePrefab);
    for (auto& o : _objectsToDisableForMulti) map.Remap(o);
    map.Remap(_multiplayerOverlay);
    map.Remap(_courseParent);
    map.Remap(_ingredientParent);
    map.Remap(_scoreParent);
    map.Remap(_scoreNumberPrefab);
    map.Remap(_usernameText);
    map.Remap(_usernameInput);
    map.Remap(_usernameSetParent);
    map.Remap(_changeUsernameParent);
    map.Remap(_statParent);
    map.Remap(_loadingStatsText);
    map.Remap(_statViewPrefab);
    map.Remap(_failedStatsText);
    map.Remap(_vsFriendContent);
    map.Remap(_friendQuestionContent);
    map.Remap(_createFriendRoomLoading);
    map.Remap(_joinFriendRoomContent);
    map.Remap(_codeText);
    map.Remap(_codeInput);
    map.Remap(_view);
}
