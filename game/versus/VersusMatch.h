// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/versus/MultiplayerData.h"
#include "game/versus/MultiplayerIngredient.h"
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
#include "platform/net/Player.h"

namespace engine {
class Material;
}
namespace net {
class NetworkObjects;
class NetworkView;
class RoomClient;
class TemplateRegistry;
}  // namespace net
class Course;
class MutiplayerInterface;
class ScoreNumber;
class SpawnManager;

// One match of the versus mode, from its Starting to its EndGame and the rematch: a lock-step
// state machine whose every change the room's host decides once each device has reported ready
// in the host's current state. It makes the two halves of the screen, deals the rounds' courses
// and ingredients, and ends the match.
//
// What the other device sends is never trusted: the state call is obeyed only from the room's
// host, only for states 0 to 7 and only when it follows the state machine (one match at a time),
// and every property value is checked for kind and range; a value that fails ends the match for
// this player (leaving the room, so the other side ends too).
//
// Every wait of a match ends when the other player leaves, or this one's connection goes: a wait
// for a friend's rematch, and the step between a rematch's RestartGame and its Starting.
//
// The match knows nothing of the menu around it: what it needs of it goes through `Menu`.
class VersusMatch : public engine::Behaviour<VersusMatch>, public MultiplayerIngredient::Match {
public:
    // Raised once per match as its end screens start.
    static inline engine::Event<const VersusMatchResult&> OnMatchEnded;

    static constexpr const char* STABILIZED = "s";
    static constexpr const char* READY = "r";
    static constexpr const char* STATE = "x";
    static constexpr const char* COURSE = "c";
    static constexpr const char* START_INDEX = "z";
    static constexpr const char* INGREDIENT = "i";
    static constexpr const char* UPDATE_STATE_CALL = "SendUpdateGameState";
    static constexpr float PROPAGATION_WAIT = 0.05f;
    // Profile statistics kept in the settings store beside the profile's win streak.
    static constexpr const char* WINS_STAT = "Multiplayer Wins";
    static constexpr const char* HIGHEST_STAT = "Multiplayer Highest";

    // What the match asks of the menu that opened it; the owner of both fills these in.
    struct MenuAnswers {
        std::function<void()> leaveMode;    // back to the single-player game
        std::function<void()> searchAgain;  // PLAY AGAIN after a random match
        std::function<void()> backToMenu;   // MENU on the end screen
    };
    MenuAnswers Menu;

    // Scene-configured.
    audio::AudioClipPtr _localChooseSound;
    audio::AudioClipPtr _opponentChooseSound;
    engine::Ref<MutiplayerInterface> _interfacePrefab;
    std::vector<engine::Ref<engine::SceneObject>> _objectsToDisableForMulti;
    engine::Ref<engine::SceneObject> _multiplayerOverlay;
    engine::Ref<engine::Transform> _courseParent;
    engine::Ref<engine::Transform> _ingredientParent;
    std::shared_ptr<engine::Material> _lineMaterial;
    engine::Color _mainLineColor{1, 1, 1, 0.45f};
    engine::Ref<engine::Transform> _scoreParent;
    engine::Ref<ScoreNumber> _scoreNumberPrefab;
    // The scene's own network view, which carries the state call.
    engine::Ref<net::NetworkView> _view;
    // The networked templates by name; shared with the scene that built them.
    std::shared_ptr<net::TemplateRegistry> _templates;

    // Set by the menu before the match: a friend's match offers a rematch, a random one a new search.
    bool InFriendGame = false;
    NetworkingGameState GameState = NetworkingGameState::Starting;
    MultiplayerData _you;
    MultiplayerData _opponent;
    int _round = 0;
    engine::Ref<engine::SceneObject> _bottomBun;
    std::map<std::int32_t, std::string> _multiIngredientKeys;

    void UpdateNetworkingGameState(NetworkingGameState state);
    void SendUpdateGameState(std::int32_t state, std::int32_t sender);
    void SetReadyState(bool ready, NetworkingGameState state) override;
    void SetStabilized(bool stabilized) override;
    bool AllReady();
    // The host of a room another player just entered starts the match there.
    void OpponentEntered();
    void OpponentDisconnected();
    // This device's own connection went.
    void ConnectionLost();
    void WaitForFriendRetry();
    void PlayChooseSound(bool local) override;
    std::pair<engine::Transform*, engine::Transform*> GetHightest() const;  // sic: the game's own name
    void SetNewScore(int score);
    void ExecuteEndGame(bool youWon, bool opponentWon, bool disconnect);
    // Creates or removes networked objects of this device's room.
    engine::SceneObject* NetworkInstantiate(const std::string& templateName, engine::Vec3 position);
    void NetworkDestroy(engine::SceneObject& object) override;
    NetworkingGameState gameState() const override { return GameState; }
    // The halves, the courses and the bun of the last match go; the single-player parts stay hidden.
    void ClearMatchObjects();
    void ShowSinglePlayerParts(bool on);

    // The room client of `view`, or the room service's when the view has none.
    static net::RoomClient* ClientOf(const net::NetworkView* view);
    net::RoomClient* client() const;
    bool gameFinished() const { return _gameFinished; }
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
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void HandleStarting();
    void HandlePrepareSpawn();
    void HandleSpawning();
    void HandlePlayingRound();
    void HandleDropping();
    void HandleDeciding();
    void HandleEndGame();
    void HandleRestartGame();
    void DestroyCourses();
    // This round's course for each half, copied from `original`, its path drawn.
    void DealCourse(Course& original, SpawnManager& spawner);
    // This device's ingredient of the round, at step `start` of its own course.
    void MakeOwnIngredient(std::int32_t key, int start);
    // Every networked object made here, this device's or a copy of the other's: its ingredients
    // answer to this match.
    void HandOver(engine::SceneObject& object);
    void StartPropagation(NetworkingGameState next);
    engine::Coroutine PropagateNextStateWhenReady(NetworkingGameState next);
    // A new half for `player`, its end buttons answered by this match.
    engine::Ref<MutiplayerInterface> MakeHalf(const net::PlayerHandle& player);
    // How a match came to its end, for what each half says.
    enum class Ending { Played, OpponentLeft, ConnectionLost, OpponentFault };
    // The match cannot go on (a value from the other device failed its check, or the connection
    // went): end it for this player, with no winner, and leave the room.
    void AbandonMatch(const std::string& why, Ending ending = Ending::OpponentFault);
    // The other player is gone (or this one's connection) after the end of the match: no rematch
    // can come, so nothing waits for one.
    void NoRematch(bool ownConnection);
    // The match is over with nobody to play: back to the main menu, out of the room.
    void BackToMenuAlone(const std::string& why);
    void LeaveRoom();
    void LeaveMode();
    static constexpr const char* BAD_PEER_VALUE = "the other player sent what the game cannot use";
    void RecordMatchStats(bool youWon);
    // Each half's end screen: `yours` and `others` are WINNER, LOSER or empty.
    void ShowEndScreens(const std::string& yours, const std::string& others, Ending ending);
    void RaiseMatchEnded(const std::string& yours, const std::string& others, bool disconnect, Ending ending);

    bool _gameFinished = false;
    bool _abandoned = false;
    Ending _ending = Ending::Played;
    bool _inMatch = false;
    bool _roundInPlay = false;  // the match got as far as its first round's ingredients
    engine::CoroutineId _propagation = 0;
    std::shared_ptr<net::NetworkObjects> _objects;
};
