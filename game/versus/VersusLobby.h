// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include "game/versus/MultiplayerContent.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/RoomCallbacks.h"

namespace engine {
class CanvasGroup;
class InputField;
class Text;
}  // namespace engine
namespace net {
class RoomClient;
}
class StatView;
class VersusMatch;

// The versus mode's menu: the connection to the room service, random and friend matchmaking,
// the nickname and the player's statistics board. It finds the room a match is played in and
// hands over to the match (`_match`) from there; after the match it takes the player back.
class VersusLobby : public engine::Behaviour<VersusLobby> {
public:
    // Whether the versus mode is open (its menu or a match).
    static inline bool InMultiplayer = false;

    static constexpr const char* RANDOM_LETTERS = "ABCDEFGHIJLMNOPQRSTUVWXYZ";
    static constexpr int FRIEND_CODE_LENGTH = 4;
    static constexpr const char* USERNAME_KEY = "Username";
    static constexpr const char* DEFAULT_NAME = "Player";
    // Seconds of real time the Loading panel waits for the service before it gives up.
    static constexpr float CONNECT_TIMEOUT = 6.0f;
    // Two players who search at the same moment each find no room and each open one. Whoever
    // waits alone in a random room this long (real seconds, plus a share of it drawn for each
    // wait so the two do not move together) leaves and searches again.
    static constexpr float RANDOM_SEARCH_PATIENCE = 2.0f;

    // Scene-configured.
    engine::Ref<VersusMatch> _match;
    engine::Ref<engine::CanvasGroup> _group;
    engine::Ref<engine::SceneObject> _loadingContent;
    engine::Ref<engine::SceneObject> _finishedLoadingContent;
    engine::Ref<engine::SceneObject> _vsRandomContent;
    engine::Ref<engine::SceneObject> _offlineMessage;
    engine::Ref<engine::Text> _roomCountText;
    engine::Ref<engine::Text> _usernameText;
    engine::Ref<engine::InputField> _usernameInput;
    engine::Ref<engine::SceneObject> _usernameSetParent;
    engine::Ref<engine::SceneObject> _changeUsernameParent;
    engine::Ref<engine::Transform> _statParent;
    engine::Ref<engine::SceneObject> _loadingStatsText;
    engine::Ref<StatView> _statViewPrefab;
    engine::Ref<engine::SceneObject> _failedStatsText;
    engine::Ref<engine::SceneObject> _vsFriendContent;
    engine::Ref<engine::SceneObject> _friendQuestionContent;
    engine::Ref<engine::SceneObject> _createFriendRoomLoading;
    engine::Ref<engine::SceneObject> _joinFriendRoomContent;
    engine::Ref<engine::Text> _codeText;
    engine::Ref<engine::InputField> _codeInput;

    std::map<std::string, std::string> _statNames;

    // ---- menu operations (bound to controls)
    void StartMultiplayer();
    void ToggleMultiplayerMenu(bool on);
    void LeaveMultiplayer();
    void VsRandom();
    void VsFriendButtonClicked();
    void CreateFriendRoomClicked();
    void JoinFriendRoomClicked();
    void ChangeUsername();
    void SetUsername();
    void LoadStats();
    void LeaveRoom();
    void EndGameMenuClicked();
    void PlayAgainClicked();

    // A fresh four-letter code from RANDOM_LETTERS.
    static std::string MakeFriendCode();
    // The room a typed code names: the code in lower case, nothing else changed.
    static std::string FriendRoomName(const std::string& typed);
    static std::string RoomCountLine(int roomsInUse);

    MultiplayerContent content() const { return _content; }
    const std::string& roomCode() const { return _roomCode; }
    net::RoomClient* client() const;

    // What the room service tells the menu (the owner passes them on).
    void OnConnectedToMaster();
    // The connection went while no match was on.
    void OnDisconnected();
    void OnRoomCountChanged();
    void OnJoinRandomFailed(net::ErrorCode code, const std::string& message);

    // Component
    void Awake() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void ToggleContent(MultiplayerContent content);
    void CheckRooms();
    void ShowFriendPanel(engine::SceneObject* only);
    void JoinFriendRoom(const std::string& roomName);
    void Connect();
    void WaitForRandomOpponent();
    bool InFriendGame() const;
    bool matchRunning() const;

    MultiplayerContent _content = MultiplayerContent::Offline;
    bool _connectedFromMenu = true;
    std::string _roomCode;
    double _loadingSince = -1;  // real time the Loading panel came up; -1 when not waiting
    double _waitingAloneSince = -1;  // real time this player began to wait alone in a random room
    double _searchPatience = RANDOM_SEARCH_PATIENCE;
    bool _searchAgain = false;  // left a lonely random room: the next connected notification searches
};
