// SPDX-License-Identifier: MIT
#include "game/scene/InterfaceBuilder.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/SettingsManager.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/ThemeColor.h"
#include "game/presentation/ThemeElement.h"
#include "game/round/GameManager.h"
#include "game/round/RoundReplay.h"
#include "game/scene/Anchors.h"
#include "game/scene/InterfacePalette.h"
#include "game/scene/MenuDressingBuilder.h"
#include "platform/engine/Required.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextureFactory.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

using engine::Button;
using engine::CanvasGroup;
using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::SceneObject;
using engine::Text;
using engine::TextAnchor;
using engine::Vec2;
using namespace InterfacePalette;
using namespace Anchors;

namespace {

const Color SHADE{0, 0, 0, 0.55f};


CanvasGroup* GroupOf(RectTransform& rect) {
    auto* group = rect.sceneObject().GetComponent<CanvasGroup>();
    return group ? group : rect.sceneObject().AddComponent<CanvasGroup>();
}

void ShowPanel(RectTransform* panel, bool on) {
    CanvasGroup* g = GroupOf(*panel);
    g->alpha = on ? 1.0f : 0.0f;
    g->interactable = on;
    g->blocksRaycasts = on;
}

Image* Backdrop(RectTransform& panel, Color color) {
    auto* shade = RectTransform::Create("Backdrop", &panel.transform());
    shade->SetStretch();
    auto* image = shade->sceneObject().AddComponent<Image>();
    image->color = color;
    return image;
}

}  // namespace

std::shared_ptr<engine::Sprite> InterfaceBuilder::RoundedSprite() {
    static std::shared_ptr<engine::Sprite> sprite = [] {
        auto s = engine::Sprite::Create(engine::TextureFactory::RoundedRect(96, 96, 40));
        s->border = {44, 44, 44, 44};
        s->name = "Rounded";
        return s;
    }();
    return sprite;
}

std::shared_ptr<engine::Sprite> InterfaceBuilder::KeySprite() {
    static std::shared_ptr<engine::Sprite> sprite = [] {
        // A ring for the bow, a shaft, and two teeth: union of simple distances.
        auto texture = engine::TextureFactory::Generate(
            128, 64,
            [](float x, float y) {
                float dx = x - 30, dy = y - 32;
                float ring = 22 - std::sqrt(dx * dx + dy * dy);
                ring = std::min(ring, std::sqrt(dx * dx + dy * dy) - 9);
                auto box = [&](float x0, float y0, float x1, float y1) {
                    return std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
                };
                float shaft = box(48, 27, 122, 37);
                float tooth1 = box(96, 37, 106, 52);
                float tooth2 = box(110, 37, 120, 48);
                float d = std::max(std::max(ring, shaft), std::max(tooth1, tooth2));
                return Color{1, 1, 1, engine::TextureFactory::Coverage(d)};
            },
            "Key");
        return engine::Sprite::Create(texture);
    }();
    return sprite;
}

RectTransform* InterfaceBuilder::MakePanel(const std::string& name, RectTransform& parent) {
    auto* panel = RectTransform::Create(name, &parent.transform());
    panel->SetStretch();
    panel->sceneObject().AddComponent<CanvasGroup>();
    return panel;
}

Text* InterfaceBuilder::MakeText(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 position,
                                 Vec2 size, const std::string& content, int fontSize, Color color,
                                 bool bold) {
    auto* rect = RectTransform::Create(name, &parent.transform());
    rect->SetFixed(anchor, position, size);
    auto* text = rect->sceneObject().AddComponent<Text>();
    text->text = content;
    text->fontSize = fontSize;
    text->color = color;
    text->alignment = TextAnchor::MiddleCenter;
    text->fontStyle = bold ? Text::FontStyle::Bold : Text::FontStyle::Normal;
    text->raycastTarget = false;
    text->wrap = false;
    text->bestFit = true;  // long words shrink rather than break
    return text;
}

Button* InterfaceBuilder::MakeButton(const std::string& name, RectTransform& parent, Vec2 anchor,
                                     Vec2 position, Vec2 size, const std::string& label, Color color,
                                     int fontSize) {
    auto* rect = RectTransform::Create(name, &parent.transform());
    rect->SetFixed(anchor, position, size);
    auto* image = rect->sceneObject().AddComponent<Image>();
    image->sprite = RoundedSprite();
    image->type = Image::Type::Sliced;
    image->color = color;
    auto* shadow = rect->sceneObject().AddComponent<engine::Shadow>();
    shadow->effectColor = Color{0, 0, 0, 0.25f};
    shadow->effectDistance = {0, -10};
    auto* button = rect->sceneObject().AddComponent<Button>();
    button->onClick.AddListener([] {
        if (engine::Require<SoundManager>()) SoundManager::Instance->PlayInterfaceClick();
    });
    // A screen's way out is what Escape and a controller's B press.
    button->backControl = label == "BACK" || label == "DONE";
    auto* text = MakeText("Label", *rect, CENTER, {0, 0}, size, label, fontSize, CREAM, true);
    RectTransform::Of(text->sceneObject()).SetStretch();
    return button;
}

InterfaceBuilder::Interface InterfaceBuilder::Build(GameManager& game, SettingsManager* settingsManager) {
    Interface ui;
    auto* canvasObject = SceneObject::Create(CANVAS);
    ui.canvas = canvasObject->AddComponent<engine::Canvas>();
    // The portrait layout stays whole and centred in any window; the extra room is margin.
    ui.canvas->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
    RectTransform& root = RectTransform::Of(*canvasObject);

    // Main menu: the title and Play.
    RectTransform* menu = MakePanel("MainMenu", root);
    ui.mainMenu = menu;
    // Over the background: these follow the theme.
    auto themed = [](engine::Component* c, ThemeColor role) {
        c->sceneObject().AddComponent<ThemeElement>()->Role = role;
    };
    MenuDressingBuilder::Background(*menu);
    RectTransform* menuTitle = MenuDressingBuilder::Title(*menu);
    themed(MakeText("Subtitle", *menu, TOP, {0, -930}, {1000, 90}, "stack it. wobble it. serve it.", 52,
                    MUSTARD),
           ThemeColor::Secondary);
    Button* play = MakeButton(PLAY_BUTTON, *menu, BOTTOM, {0, 330}, {600, 210}, "PLAY", TOMATO, 110);
    play->onClick.AddListener([] {
        if (engine::Require<GameManager>()) GameManager::Instance->Play();
    });
    // The menu's top row keeps to the portrait column, over the title, in any window.
    Button* settings =
        MakeButton("SettingsButton", *menu, TOP, {-355, -110}, {150, 150}, "\u2699", SLATE, 80);

    // The key balance, top right.
    auto* keyIcon = RectTransform::Create("KeyIcon", &menu->transform());
    keyIcon->SetFixed(TOP, {286, -110}, {128, 64});
    auto* keyImage = keyIcon->sceneObject().AddComponent<Image>();
    keyImage->sprite = KeySprite();
    keyImage->color = MUSTARD;
    keyImage->raycastTarget = false;
    // The skin catalogue keeps it up to date.
    Text* keys = MakeText("KeyBalance", *menu, TOP, {400, -110}, {140, 100}, "0x", 70, CREAM, true);
    themed(keys, ThemeColor::Main);

    // The ways out of the menu. Their screens come with their own parts; until then the buttons
    // stand where they will live, greyed out.
    struct MenuButton {
        const char* name;
        const char* label;
        Color color;
    };
    const MenuButton row[] = {{"CustomizeButton", "SKINS", LETTUCE},
                              {"DailyPrizeButton", "DAILY", MUSTARD},
                              {"VersusButton", "VERSUS", TOMATO},
                              {"LeaderboardsButton", "RANKS", SLATE},
                              {"AchievementsButton", "AWARDS", SLATE}};
    for (int i = 0; i < 5; ++i) {
        float x = (static_cast<float>(i) - 2.0f) * 200.0f;
        Button* b =
            MakeButton(row[i].name, *menu, BOTTOM, {x, 110}, {180, 130}, row[i].label, row[i].color, 40);
        b->interactable = false;
    }
    Button* unlock =
        MakeButton(UNLOCK_BUTTON, *menu, BOTTOM, {0, 600}, {520, 150}, "UNLOCK A SKIN", MUSTARD, 56);

    // Settings panel: the sound and vibration switches with their off marks.
    RectTransform* panel = MakePanel("SettingsPanel", root);
    ui.settingsPanel = panel;
    Backdrop(*panel, SHADE)->raycastTarget = true;
    MakeText("SettingsTitle", *panel, CENTER, {0, 420}, {900, 140}, "SETTINGS", 100, CREAM, true);
    Button* sound = MakeButton("SoundButton", *panel, CENTER, {0, 160}, {620, 170}, "SOUND", LETTUCE);
    Button* vibrate = MakeButton("VibrateButton", *panel, CENTER, {0, -60}, {620, 170}, "VIBRATION", LETTUCE);
    // The sound switch clicks from ToggleSound, after the switch, so switching off is silent.
    sound->onClick.RemoveAllListeners();
    auto offMark = [](Button* b) {
        auto* mark = RectTransform::Create("Off", &b->transform());
        mark->SetStretch();
        auto* image = mark->sceneObject().AddComponent<Image>();
        image->sprite = RoundedSprite();
        image->type = Image::Type::Sliced;
        image->color = Color{0.15f, 0.15f, 0.2f, 0.7f};
        image->raycastTarget = false;
        MakeText("OffLabel", *mark, CENTER, {0, 0}, {600, 160}, "OFF", 70, CREAM, true);
        mark->sceneObject().SetActive(false);
        return &mark->sceneObject();
    };
    SceneObject* soundOff = offMark(sound);
    SceneObject* vibrateOff = offMark(vibrate);
    Button* close = MakeButton("CloseSettings", *panel, CENTER, {0, -320}, {420, 150}, "DONE", SLATE);
    settings->onClick.AddListener([panel = engine::Ref<RectTransform>(panel)] {
        if (panel) ShowPanel(panel.get(), true);
    });
    close->onClick.AddListener([panel = engine::Ref<RectTransform>(panel)] {
        if (panel) ShowPanel(panel.get(), false);
    });
    sound->onClick.AddListener([] {
        if (engine::Require<SettingsManager>()) SettingsManager::Instance->ToggleSound();
    });
    vibrate->onClick.AddListener([] {
        if (engine::Require<SettingsManager>()) SettingsManager::Instance->ToggleVibrate();
    });
    if (settingsManager) {
        settingsManager->_soundOff = soundOff;
        settingsManager->_vibrateOff = vibrateOff;
    }

    // In-game HUD: the pause button.
    RectTransform* hud = MakePanel("Hud", root);
    ui.hud = hud;
    // The game buttons step aside while the end menu is up.
    RectTransform* gameButtons = MakePanel("GameButtons", *hud);
    Button* pause =
        MakeButton(PAUSE_BUTTON, *gameButtons, TOP_RIGHT, {-110, -110}, {150, 150}, "II", SLATE, 70);
    // Escape and Start pause; out of the keyboard focus, Space and A stay free to drop.
    pause->navigable = false;
    // The first-game hint, between the course and the bun. It must never catch the tap it asks for.
    auto* hint = RectTransform::Create(TUTORIAL_HINT, &hud->transform());
    hint->SetFixed(CENTER, {0, 150}, {900, 360});
    Text* tap = MakeText("HintText", *hint, TOP, {0, 0}, {900, 130}, "tap to drop", 96, CREAM, true);
    Text* arrow = MakeText("HintArrow", *hint, BOTTOM, {0, 0}, {200, 150}, "\u25BC", 110, MUSTARD);
    for (Text* t : {tap, arrow}) {
        auto* outline = t->sceneObject().AddComponent<engine::Shadow>();
        outline->effectColor = Color{0, 0, 0, 0.35f};
        outline->effectDistance = {0, -6};
    }
    themed(tap, ThemeColor::Main);
    hint->sceneObject().SetActive(false);

    // Pause menu: on a canvas of its own, drawn over every other screen (the end menu, the continue
    // screen), so while time stands still nothing under it can be pressed.
    auto* pauseCanvas = SceneObject::Create("PauseCanvas");
    auto* pauseCanvasComponent = pauseCanvas->AddComponent<engine::Canvas>();
    pauseCanvasComponent->sortingOrder = PAUSE_SORTING_ORDER;
    pauseCanvasComponent->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
    RectTransform* pauseMenu = MakePanel("PauseMenu", RectTransform::Of(*pauseCanvas));
    ui.pauseMenu = pauseMenu;
    Backdrop(*pauseMenu, SHADE)->raycastTarget = true;
    MakeText("PausedTitle", *pauseMenu, CENTER, {0, 300}, {900, 160}, "PAUSED", 120, CREAM, true);
    Button* resume = MakeButton("ResumeButton", *pauseMenu, CENTER, {0, 40}, {560, 180}, "RESUME", LETTUCE);
    Button* toMenu = MakeButton("PauseMenuButton", *pauseMenu, CENTER, {0, -180}, {560, 180}, "MENU", TOMATO);
    engine::Ref<RectTransform> pauseRef(pauseMenu);
    // The first-game hint steps aside under the pause menu: its words would run into PAUSED.
    engine::Ref<CanvasGroup> hintGroup(GroupOf(*hint));
    auto showPause = [pauseRef, hintGroup](bool on) {
        ShowPanel(pauseRef.get(), on);
        if (hintGroup) hintGroup->alpha = on ? 0.0f : 1.0f;
    };
    pause->onClick.AddListener([pauseRef, showPause] {
        if (!engine::Require<GameManager>() || !pauseRef) return;
        const bool pause = !GameManager::Instance->Paused();
        GameManager::Instance->SetPaused(pause);
        showPause(pause);
    });
    resume->onClick.AddListener([pauseRef, showPause] {
        if (!engine::Require<GameManager>() || !pauseRef) return;
        GameManager::Instance->SetPaused(false);
        showPause(false);
    });
    toMenu->onClick.AddListener([pauseRef, showPause] {
        if (!engine::Require<GameManager>() || !pauseRef) return;
        showPause(false);
        GameManager::Instance->Menu();
    });

    // End menu: the burger's price, name and description.
    RectTransform* end = MakePanel("EndMenu", root);
    ui.endMenu = end;
    auto* card = RectTransform::Create("Card", &end->transform());
    card->SetFixed(TOP, {0, -120}, {960, 560});
    auto* cardImage = card->sceneObject().AddComponent<Image>();
    cardImage->sprite = RoundedSprite();
    cardImage->type = Image::Type::Sliced;
    cardImage->color = Color{1, 0.96f, 0.87f, 0.94f};
    cardImage->raycastTarget = false;
    Text* price = MakeText("Price", *card, TOP, {0, -100}, {900, 160}, "$0", 140, TOMATO, true);
    Text* title = MakeText("BurgerName", *card, TOP, {0, -245}, {900, 110}, "", 70, INK, true);
    // Inside the card, under the name, for three lines; a longer text shrinks to fit.
    Text* desc = MakeText("BurgerDesc", *card, TOP, {0, -370}, {860, 180}, "", 46, INK);
    desc->wrap = true;
    desc->bestFit = true;
    desc->bestFitMinSize = 32;
    Button* again = MakeButton(END_PLAY_BUTTON, *end, BOTTOM, {0, 360}, {600, 200}, "PLAY", TOMATO, 100);
    Button* endMenu = MakeButton(END_MENU_BUTTON, *end, BOTTOM, {-250, 130}, {420, 160}, "MENU", SLATE);
    // Sharing comes with its own part; the button waits there greyed out.
    MakeButton("ShareButton", *end, BOTTOM, {250, 130}, {420, 160}, "SHARE", LETTUCE)->interactable = false;
    again->onClick.AddListener([] {
        if (engine::Require<GameManager>()) GameManager::Instance->Play();
    });
    // The game just played, again, in a window of its own.
    Button* watch = MakeButton(END_WATCH_BUTTON, *end, BOTTOM, {0, 560}, {420, 130}, "WATCH", SLATE, 70);
    watch->onClick.AddListener([] { RoundReplay::WatchRequested.Raise(std::string()); });
    endMenu->onClick.AddListener([] {
        if (engine::Require<GameManager>()) GameManager::Instance->MenuFromShare();
    });

    // Full-screen cover that fades at start-up.
    RectTransform* fader = MakePanel("Fader", root);
    Backdrop(*fader, INK)->raycastTarget = false;

    // Menu and game layouts: the menu slides up and out while the HUD fades in.
    auto* animator = canvasObject->AddComponent<engine::Animator>();
    CanvasGroup* menuGroup = GroupOf(*menu);
    CanvasGroup* hudGroup = GroupOf(*hud);
    animator->AddState(
        {"Menu",
         {{.rect = menu, .anchoredPosition = Vec2{0, 0}},
          {.group = menuGroup, .alpha = 1.0f, .interactable = true, .blocksRaycasts = true},
          {.group = hudGroup, .alpha = 0.0f, .interactable = false, .blocksRaycasts = false}}});
    animator->AddState({"Game",
                        {{.rect = menu, .anchoredPosition = Vec2{0, 900}},
                         {.group = menuGroup, .alpha = 0.0f, .interactable = false, .blocksRaycasts = false},
                         {.group = hudGroup, .alpha = 1.0f, .interactable = true, .blocksRaycasts = true}}});
    animator->AddTransition({"Menu", "Game", GameManager::MENU_GAME_TRIGGER, 0.35f, {}});
    animator->AddTransition({"Game", "Menu", GameManager::MENU_GAME_TRIGGER, 0.35f, {}});
    animator->Play("Menu");

    game._canvasAnimator = animator;
    game._unlockNewIngredientButton = &unlock->sceneObject();
    game._optionsButton = pause;
    game._tutorialObject = &hint->sceneObject();
    game._enableForShare = {GroupOf(*end)};
    game._disableForShare = {GroupOf(*gameButtons)};
    game._fader = GroupOf(*fader);
    game._sharePrice = price;
    game._shareTitle = title;
    game._shareDesc = desc;
    MenuDressingBuilder::Dress(ui, *menuTitle, game);
    return ui;
}
