// SPDX-License-Identifier: MIT
#include "game/versus/VersusLobby.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <utility>

#include "game/presentation/StatView.h"
#include "game/progression/SaveManager.h"
#include "game/round/GameManager.h"
#include "game/versus/VersusMatch.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Required.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using engine::Log;
using engine::SceneObject;
using engine::Transform;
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

void VersusLobby::Awake() {
    _statNames = {{VersusMatch::WINS_STAT, "Wins"}, {VersusMatch::HIGHEST_STAT, "Highest"}};
}

net::RoomClient* VersusLobby::client() const {
    return _match ? _match->client() : VersusMatch::ClientOf(nullptr);
}

bool VersusLobby::InFriendGame() const {
    return _match && _match->InFriendGame;
}

bool VersusLobby::matchRunning() const {
    return _match && _match->matchRunning();
}

void VersusLobby::Update() {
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

void VersusLobby::WaitForRandomOpponent() {
    net::RoomClient* c = client();
    const bool alone = c && c->InRoom() && c->PlayerList().size() == 1;
    if (!alone || InFriendGame() || !InMultiplayer || _content != MultiplayerContent::JoiningRandom ||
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

void VersusLobby::StartMultiplayer() {
    if (_match) _match->InFriendGame = false;
    InMultiplayer = true;
    _connectedFromMenu = true;
    ToggleMultiplayerMenu(true);
    if (engine::Require<GameManager>()) GameManager::Instance->ShowTutorialArrow(false);
    if (engine::Application::internetReachable && client()) {
        ToggleContent(MultiplayerContent::Loading);
        Connect();
        LoadStats();
    } else {
        ToggleContent(MultiplayerContent::Offline);
    }
}

void VersusLobby::Connect() {
    _loadingSince = RealSeconds();
    if (net::RoomService* service = net::RoomService::Current(); service && client() == &service->client())
        service->Connect();
    else if (net::RoomClient* c = client())
        c->Connect({"127.0.0.1", net::DEFAULT_SERVER_PORT});
}

void VersusLobby::ToggleMultiplayerMenu(bool on) {
    if (!_group) return;
    engine::Tweens::To(*_group, &engine::CanvasGroup::alpha, on ? 1.0f : 0.0f, 0.3f);
    _group->blocksRaycasts = on;
    _group->interactable = on;
}

void VersusLobby::LeaveMultiplayer() {
    InMultiplayer = false;
    ToggleMultiplayerMenu(false);
    if (engine::Require<GameManager>()) GameManager::Instance->ShowTutorialArrow(true);
}

void VersusLobby::ToggleContent(MultiplayerContent c) {
    _content = c;
    if (c != MultiplayerContent::Loading) _loadingSince = -1;
    SetActive(_offlineMessage, c == MultiplayerContent::Offline);
    SetActive(_loadingContent, c == MultiplayerContent::Loading);
    SetActive(_finishedLoadingContent, c == MultiplayerContent::Initialized);
    SetActive(_vsRandomContent, c == MultiplayerContent::JoiningRandom);
    SetActive(_vsFriendContent, c == MultiplayerContent::VsFriend);
}

std::string VersusLobby::RoomCountLine(int n) {
    if (n <= 0) return {};
    return std::to_string(n) + " player" + (n == 1 ? "" : "s") + " online";
}

void VersusLobby::CheckRooms() {
    net::RoomClient* c = client();
    if (_roomCountText && c) _roomCountText->text = RoomCountLine(c->RoomsInUse());
}

void VersusLobby::OnConnectedToMaster() {
    net::RoomClient* c = client();
    if (!c) return;
    CheckRooms();
    c->SetLocalPlayerProperties({{VersusMatch::READY, false}});
    if (SettingsStore::HasKey(USERNAME_KEY)) {
        c->SetNickName(SettingsStore::GetString(USERNAME_KEY));
    } else if (c->NickName().empty()) {
        std::string name = engine::Require<SaveManager>() ? SaveManager::Instance->SaveData.Name : std::string();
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

void VersusLobby::OnDisconnected() {
    if (InMultiplayer && _content == MultiplayerContent::Loading) ToggleContent(MultiplayerContent::Offline);
}

void VersusLobby::OnRoomCountChanged() {
    CheckRooms();
}

void VersusLobby::ChangeUsername() {
    net::RoomClient* c = client();
    if (_usernameInput) _usernameInput->SetText(c ? c->NickName() : std::string());
    SetActive(_usernameSetParent, false);
    SetActive(_changeUsernameParent, true);
}

void VersusLobby::SetUsername() {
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

void VersusLobby::LoadStats() {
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
    const int streak = engine::Require<SaveManager>() ? SaveManager::Instance->SaveData.WinStreak : 0;
    const std::pair<std::string, int> rows[] = {
        {"Win streak", streak},
        {_statNames[VersusMatch::WINS_STAT], SettingsStore::GetInt(VersusMatch::WINS_STAT)},
        {_statNames[VersusMatch::HIGHEST_STAT], SettingsStore::GetInt(VersusMatch::HIGHEST_STAT)},
    };
    for (const auto& [label, value] : rows) {
        StatView* row = engine::Instantiate(*_statViewPrefab, {}, 0, _statParent.get());
        row->sceneObject().SetActive(true);
        row->Init(label, std::to_string(value));
    }
    SetActive(_loadingStatsText, false);
}

void VersusLobby::VsRandom() {
    net::RoomClient* c = client();
    if (c) c->JoinRandomRoom();
    ToggleContent(MultiplayerContent::JoiningRandom);
}

void VersusLobby::OnJoinRandomFailed(net::ErrorCode, const std::string& why) {
    Log::Info("versus: no room to join (" + why + "): opening one to wait in");
    if (net::RoomClient* c = client()) c->CreateRoom({}, net::RoomOptions{2, true, true});
}

void VersusLobby::VsFriendButtonClicked() {
    if (_match) _match->InFriendGame = true;
    ToggleContent(MultiplayerContent::VsFriend);
    ShowFriendPanel(_friendQuestionContent.get());
}

void VersusLobby::ShowFriendPanel(SceneObject* only) {
    for (const auto* panel : {&_friendQuestionContent, &_createFriendRoomLoading, &_joinFriendRoomContent})
        if (*panel) (*panel)->SetActive(panel->get() == only);
}

std::string VersusLobby::MakeFriendCode() {
    const std::string letters = RANDOM_LETTERS;
    std::string code;
    for (int i = 0; i < FRIEND_CODE_LENGTH; ++i)
        code += letters[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(letters.size())))];
    return code;
}

std::string VersusLobby::FriendRoomName(const std::string& typed) {
    std::string name = typed;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return name;
}

void VersusLobby::CreateFriendRoomClicked() {
    ShowFriendPanel(_createFriendRoomLoading.get());
    _roomCode = MakeFriendCode();
    if (_codeText) _codeText->text = _roomCode;
    JoinFriendRoom(FriendRoomName(_roomCode));
}

void VersusLobby::JoinFriendRoomClicked() {
    ShowFriendPanel(_joinFriendRoomContent.get());
    std::string typed = _codeInput ? _codeInput->text() : std::string();
    if (typed.empty()) return;  // nothing typed yet: the panel waits for a code
    JoinFriendRoom(FriendRoomName(typed));
}

void VersusLobby::JoinFriendRoom(const std::string& roomName) {
    if (net::RoomClient* c = client()) c->JoinOrCreateRoom(roomName, net::RoomOptions{2, false, true});
}

void VersusLobby::LeaveRoom() {
    if (net::RoomClient* c = client(); c && c->InRoom()) c->LeaveRoom();
}

void VersusLobby::EndGameMenuClicked() {
    LeaveMultiplayer();
    if (_match) {
        _match->ClearMatchObjects();
        _match->ShowSinglePlayerParts(true);
    }
    // Leaving tells a friend who asked for a rematch that nobody is coming.
    LeaveRoom();
}

void VersusLobby::PlayAgainClicked() {
    _connectedFromMenu = false;
    if (_match) {
        _match->ClearMatchObjects();
        _match->ShowSinglePlayerParts(true);
    }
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

void VersusLobby::RemapReferences(const engine::CloneMap& map) {
    map.Remap(_match);
    map.Remap(_group);
    map.Remap(_loadingContent);
    map.Remap(_finishedLoadingContent);
    map.Remap(_vsRandomContent);
    map.Remap(_offlineMessage);
    map.Remap(_roomCountText);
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
}
