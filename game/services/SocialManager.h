// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/Desktop.h"
#include "platform/services/ShareSheet.h"

class AchievementsScreen;
class LeaderboardsScreen;
namespace services {
struct GamesCatalogue;
}

// The main scene's side of the games service: signs in again at start when the player has signed
// in before, guards the achievements and leaderboards screens behind sign-in with its own login
// menu, and offers the static calls any part makes to unlock an achievement or report a score.
// Reports never reach the caller's logic: the service decides, and failures are only logged.
// After a single-player game it also shares a picture of the burger with the score as a price,
// and counts finished games down to the rate prompt in the settings store.
class SocialManager : public engine::Behaviour<SocialManager> {
public:
    static inline SocialManager* Instance = nullptr;

    // The games service's identifiers (configuration: content/games_service.json, by role).
    static inline std::string FirstBurger = "first_burger";
    static inline std::string KeenFlipper = "keen_flipper";
    static inline std::string HeadChef = "head_chef";
    static inline std::string HighestBurger = "highest_burger";
    static inline std::string MostIngredients = "most_ingredients";
    // Takes the identifiers configured for the roles above; roles it lacks keep their value.
    static void Configure(const services::GamesCatalogue& catalogue);

    std::function<void()> _afterLoginAction;
    // Scene-configured.
    engine::Ref<engine::SceneObject> _loginMenu;
    engine::Ref<engine::SceneObject> _mainMenu;
    engine::Ref<engine::SceneObject> _googlePlayIcon;
    engine::Ref<engine::SceneObject> _gameCenterIcon;
    engine::Ref<engine::SceneObject> _failed;
    // Our own screens of the service.
    engine::Ref<AchievementsScreen> _achievementsScreen;
    engine::Ref<LeaderboardsScreen> _leaderboardsScreen;

    // Bound to the RANKS and AWARDS buttons.
    void ShowLeaderboards();
    void ShowAchievements();
    // Controls of the login menu.
    void ToggleLoginMenu(bool on);
    void LoginClicked();

    // The end of a game: FirstBurger, and the score level reached (its id; empty: none).
    static void UnlockEndGameAchievement(const std::string& level);
    static void UnlockAchievement(const std::string& code);
    static void ReportLeaderboard(const std::string& leaderboardId, std::int64_t score);

    // Share and rate.
    static constexpr const char* CAN_SHOW_RATE = "CanShowRate";
    static constexpr const char* SHOW_RATE_IN_GAMES = "ShowRateInGames";
    static constexpr int FIRST_RATE_IN_GAMES = 20;
    static constexpr int LATER_RATE_IN_GAMES = 100;
    static constexpr const char* SHARE_FILE = "Plonkwich.png";
    // Scene-configured.
    std::vector<engine::Ref<engine::SceneObject>> _objectsToDisableForScreenShot;
    std::vector<engine::Ref<engine::SceneObject>> _objectToEnableForScreenShot;
    engine::Ref<engine::SceneObject> _ratePanel;
    // Configuration (content/services.json): the store listing's web host and the application id.
    std::string StoreWebHost = "https://play.google.com";
    std::string ApplicationId = "games.plonkwich";
    // Where a share goes (our share panel), and who opens links.
    std::shared_ptr<services::ShareSheet> Sheet;
    std::shared_ptr<services::Desktop> Links;

    // The share button of the end menu, with the game's score.
    void FacebookShare(int score);
    // Once at the end of every single-player game.
    void ShowRatePanel();
    // The rate prompt's three answers.
    void Rate();
    void MaybeLaterRate();
    void NoThanksRate();
    // "I created a $12 burger on Plonkwich! " and the store's web link.
    std::string ShareText(int score) const;
    // The store listing: <host>/store/apps/details?id=<application id>.
    std::string StoreWebLink() const;
    static std::filesystem::path ShareFilePath();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Coroutine Share(int score);
    void CallLogin(std::function<void(bool)> callback);
    void PerformAuthCheck(std::function<void()> callback);
};
