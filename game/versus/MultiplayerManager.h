// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/versus/MultiplayerContent.h"
#include "game/versus/MultiplayerData.h"
#include "game/versus/NetworkingGameState.h"
#include "game/versus/VersusMatchResult.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/RoomCallbacks.h"

namespace engine {
class CanvasGroup;
class InputField;
class Material;
class Text;
}  // namespace engine
namespace net {
class NetworkObjects;
class NetworkView;
class RoomClient;
class TemplateRegistry;
}  // namespace net
class MutiplayerInterface;
class ScoreNumber;
class StatView;

// The versus mode's one controller: the menu and the connection to the room service, random and
// friend matchmaking, and the match itself, a lock-step state machine whose every change the
// room's host decides once each device has reported ready in the host's current state.
//
// What the other device sends is never trusted: the state call is obeyed only from the room's
// host, only for states 0 to 7 and only when it follows the state machine (one match at a time),
// and every property value is checked for kind and range; a value that fails ends the match for
// this player (leaving the room, so the other side ends too).
//
// Every wait of a match ends when the other player leaves, or this one's connection goes: a wait
// for a friend's rematch, and the step between a rematch's RestartGame and its Starting.
class MultiplayerManager : public engine::Behaviour<MultiplayerManager>, public net::RoomCallbacks {
public:
    static inline MultiplayerManager* Instance = nullptr;
    static inline bool InMultiplayer = false;
    // Raised once per match as its end screens start.
    static inline engine::Event<const VersusMatchResult&> OnMatchEnded;

    static constexpr const char* RANDOM_LETTERS = "ABCDEFGHIJLMNOPQRSTUVWXYZ";
    static constexpr int FRIEND_CODE_LENGTH = 4;
    static constexpr const char* USERNAME_KEY = "Username";
    static constexpr const char* DEFAULT_NAME = "Player";
    static constexpr const char* STABILIZED = "s";
    static constexpr const char* READY = "r";
    static constexpr const char* STATE = "x";
    static constexpr const char* COURSE = "c";
    static constexpr const char* START_INDEX = "z";
    static constexpr const char* INGREDIENT = "i";
    static constexpr const char* UPDATE_STATE_CALL = "SendUpdateGameState";
    static constexpr float PROPAGATION_WAIT = 0.05f;
    // Seconds of real time the Loading panel waits for the service before it gives up.
    static constexpr float CONNECT_TIMEOUT = 6.0f;
    // Two players who search at the same moment each find no room and each open one. Whoever
    // waits alone in a random room this long (real seconds, plus a share of it drawn for each
    // wait so the two do not move together) leaves and searches again.
    static constexpr float RANDOM_SEARCH_PATIENCE = 2.0f;
    // Profile statistics kept in the settings store beside the profile's win streak.
    static constexpr const char* WINS_STAT = "Multiplayer Wins";
    static constexpr const char* HIGHEST_STAT = "Multiplayer Highest";

    // ---- menu and connection (scene-configured)
    engine::Ref<engine::CanvasGroup> _group;
    engine::Ref<engine::SceneObject> _loadingContent;
    engine::Ref<engine::SceneObject> _finishedLoadingContent;
    engine::Ref<engine::SceneObject> _vsRandomContent;
    engine::Ref<engine::SceneObject> _offlineMessage;
    bool InFriendGame = false;
    engine::Ref<engine::Text> _roomCountText;
    // ---- the match
    audio::AudioClipPtr _localChooseSound;
    audio::AudioClipPtr _opponentChooseSound;
    NetworkingGameState GameState = NetworkingGameState::Starting;
    MultiplayerData _you;
    MultiplayerData _opponent;
    int _round = 0;
    engine::Ref<MutiplayerInterface> _interfacePrefab;
    std::vector<engine::Ref<engine::SceneObject>> _objectsToDisableForMulti;
    engine::Ref<engine::SceneObject> _multiplayerOverlay;
    engine::Ref<engine::SceneObject> _bottomBun;
    engine::Ref<engine::Transform> _courseParent;
    engine::Ref<engine::Transform> _ingredientParent;
    std::shared_ptr<engine::Material> _lineMaterial;
    engine::Color _mainLineColor{1, 1, 1, 0.45f};
    engine::Ref<engine::Transform> _scoreParent;
    engine::Ref<ScoreNumber> _scoreNumberPrefab;
    // ---- menu again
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
    // The scene's own network view, which carries the state call.
    engine::Ref<net::NetworkView> _view;
    // The networked templates by name; shared with the scene that built them.
    std::shared_ptr<net::TemplateRegistry> _templates;

    std::map<std::int32_t, std::string> _multiIngredientKeys;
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

    // ---- the match
    void UpdateNetworkingGameState(NetworkingGameState state);
    void SendUpdateGameState(std::int32_t state, std::int32_t sender);
    void SetReadyState(bool ready, NetworkingGameState state);
    void SetStabilized(bool stabilized);
    bool AllReady();
    void OpponentDisconnected();
    void WaitForFriendRetry();
    void PlayChooseSound(bool local);
    std::pair<engine::Transform*, engine::Transform*> GetHightest() const;
    void SetNewScore(int score);
    void ExecuteEndGame(bool youWon, bool opponentWon, bool disconnect);
    // Creates or removes networked objects of this device's room.
    engine::SceneObject* NetworkInstantiate(const std::string& templateName, engine::Vec3 position);
    void NetworkDestroy(engine::SceneObject& object);

    // A fresh four-letter code from RANDOM_LETTERS.
    static std::string MakeFriendCode();
    // The room a typed code names: the code in lower case, nothing else changed.
    static std::string FriendRoomName(const std::string& typed);
    static std::string RoomCountLine(int roomsInUse);

    MultiplayerContent content() const { return _content; }
    bool gameFinished() const { return _gameFinished; }
    const std::string& roomCode() const { return _roomCode; }
    net::RoomClient* client() const;
    MutiplayerInterface* yourInterface() const;
    MutiplayerInterface* opponentInterface() const;
    bool matchRunning() const;
    // From the match's Starting until its objects are cleared (a rematch keeps it on).
    bool inMatch() const { return _inMatch; }
    // Whether the host may move this device from `from` to `to`: the transitions of the state
    // machine, and after the end of a match only a rematch.
    static bool Follows(bool inMatch, bool finished, NetworkingGameState from, NetworkingGameState to);

    // Component
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // RoomCallbacks
    void OnConnectedToMaster() override;
    void OnDisconnected(const std::string& reason) override;
    void OnRoomCountChanged(int roomsInUse) override;
    void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
    void OnPlayerEnteredRoom(const net::PlayerHandle& player) override;
    void OnPlayerLeftRoom(const net::PlayerHandle& player) override;
    void OnEvent(std::uint8_t code, const net::Value& payload, std::int32_t sender) override;

private:
    void ToggleContent(MultiplayerContent content);
    void CheckRooms();
    void ShowFriendPanel(engine::SceneObject* only);
    void JoinFriendRoom(const std::string& roomName);
    void Connect();

    void HandleStarting();
    void HandlePrepareSpawn();
    void HandleSpawning();
    void HandlePlayingRound();
    void HandleDropping();
    void HandleDeciding();
    void HandleEndGame();
    void HandleRestartGame();
    void StartPropagation(NetworkingGameState next);
    engine::Coroutine PropagateNextStateWhenReady(NetworkingGameState next);
    // The match cannot go on (a value from the other device failed its check, or the connection
    // went): end it for this player, with no winner, and leave the room.
    // How a match came to its end, for what each half says.
    enum class Ending { Played, OpponentLeft, ConnectionLost, OpponentFault };
    void AbandonMatch(const std::string& why, Ending ending = Ending::OpponentFault);
    // The other player is gone (or this one's connection) after the end of the match: no rematch
    // can come, so nothing waits for one.
    void NoRematch(bool ownConnection);
    // The match is over with nobody to play: back to the main menu, out of the room.
    void BackToMenuAlone(const std::string& why);
    static constexpr const char* BAD_PEER_VALUE = "the other player sent what the game cannot use";
    void ClearMatchObjects();
    void ShowSinglePlayerParts(bool on);
    void RecordMatchStats(bool youWon);
    std::string OpponentResultText(bool opponentWon) const;

    MultiplayerContent _content = MultiplayerContent::Offline;
    bool _connectedFromMenu = true;
    std::string _roomCode;
    bool _gameFinished = false;
    bool _abandoned = false;
    Ending _ending = Ending::Played;
    bool _inMatch = false;
    bool _roundInPlay = false;  // the match got as far as its first round's ingredients
    bool _listening = false;
    double _loadingSince = -1;  // real time the Loading panel came up; -1 when not waiting
    double _waitingAloneSince = -1;  // real time this player began to wait alone in a random room
    double _searchPatience = RANDOM_SEARCH_PATIENCE;
    bool _searchAgain = false;  // left a lonely random room: the next connected notification searches
    void WaitForRandomOpponent();
    engine::CoroutineId _propagation = 0;
    std::shared_ptr<net::NetworkObjects> _objects;
};
