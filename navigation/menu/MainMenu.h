#pragma once
// The main menu: a cheerful background, the top-level screen with one big picture button per game
// kind, and one screen per kind with its element sets and a back arrow. No text anywhere: the
// children it is for cannot read.
//
// Node names are stable, for the autoplayer:
//   MainMenu/MainMenu.Top/<Tablet|Phone>/Buttons/<GameType name>
//   MainMenu/MainMenu.<GameType name>/Sets/<choice name>   (a set id, "Maze.Water.Rect", "Popit.rect")
//   MainMenu/MainMenu.<GameType name>/Sizes/<option name>  (toggles over the choices, "Size.12")
//   MainMenu/MainMenu.<GameType name>/Back
// What each card shows and does comes from the games (GameCard); a card with no choices starts its
// game at once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetLoader.h"
#include "core/GameModule.h"
#include "engine/core/ObservableValue.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"
#include "engine/scene/ViewUtilities.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/ViewManager.h"
#include "navigation/menu/CanvasSwitcher.h"
#include "navigation/menu/MenuModel.h"
#include "navigation/menu/MenuPresenter.h"

namespace td {

struct MainMenuDeps {
    const IAssetLoader<Sprite>& sprites;
    ViewManager& views;
    Tweener& tweener;
    IBackButtonService& backButtons;
    std::function<void()> quitApp;
    // The top-level cards in button order, each with the screen behind it.
    std::vector<GameCard> games;
    std::vector<ReadOnlyObservable<bool>> fullScreenGamesActive = {};
    Node* mainCamera = nullptr;
    Node* menuParticles = nullptr;
    Node* masterCanvas = nullptr;
    Vec2 screenSize{1280, 800};
    // Plays a named effect (the balloons' "balloon_pop"); none: silent.
    std::function<void(std::string_view)> playCue = {};
};

// A picture that stays hidden until its sprite has arrived, so a slow load never shows a white box.
class MenuPicture final : public Component {
public:
    void Load(const IAssetLoader<Sprite>& sprites, std::string key);
    const std::string& Key() const { return _key; }

private:
    std::string _key;
    Subscription _load;
};

// A balloon along the menu's edge: a tap pops it (a pop, a little burst, gone), and a while later
// a new one floats up from below to the same place, so the menu never runs out of balloons.
class MenuBalloon final : public Component {
public:
    static constexpr float BurstSeconds = 0.4f;
    static constexpr int BurstPieces = 8;
    static constexpr float RespawnSeconds = 4.0f;
    static constexpr float RiseSeconds = 2.0f;

    void Bind(Button& button, Tweener& tweener, std::function<void(std::string_view)> playCue);
    bool Popped() const { return _popped; }

private:
    void Pop();
    void Burst();

    Button* _button = nullptr;
    Tweener* _tweener = nullptr;
    std::function<void(std::string_view)> _playCue;
    bool _popped = false;
    Subscription _click;
    Tween _respawn;
    Tween _rise;
};

// A menu button's press: a short punch of its face, then the action.
class MenuButton final : public Component {
public:
    static constexpr float PunchSeconds = 0.25f;
    static constexpr Vec2 PunchScale{0.1f, 0.1f};
    void Bind(Button& button, Tweener& tweener, Node& face, std::function<void()> action);

private:
    Subscription _click;
    Tween _punch;
};

// The grid that fits `count` cells of a fixed aspect (width / height) into an area with the
// largest cells, capped at maxCellHeight.
struct GridFit {
    int columns = 1;
    Vec2 cell;
};
GridFit FitGrid(int count, Vec2 area, Vec2 spacing, float cellAspect, float maxCellHeight);

class MainMenuState;

// A handle on a built menu; valid while the menu's nodes live.
class MainMenu {
public:
    static constexpr float CardAspect = 1.2f;
    static constexpr float MaxCardHeight = 320;  // canvas pixels
    static constexpr float BackButtonSize = 150;
    static constexpr float CardSpacing = 36;
    // A screen with options: their toggles fill the band above this fraction of the height.
    static constexpr float SizesBand = 0.36f;
    static constexpr float SizeToggleAspect = 1.3f;

    explicit MainMenu(MainMenuState& state) : _state(&state) {}

    Node& Root() const;
    MenuModel& Model() const;
    MenuPresenter& Presenter() const;
    CanvasSwitcher& Switcher() const;
    MainMenuButtonSize& ButtonSize() const;
    // The top-level grid's container (under the Tablet or the Phone layout parent).
    Node& Buttons() const;

    // Picks the tablet or phone layout and sizes every grid; call at start and on each resize.
    void OnScreenSize(Vec2 screenSize);

    // Null when the menu offers no such button.
    Node* FindButton(GameType type) const;
    Node* FindChoice(GameType type, std::string_view name) const;
    Node* FindOption(GameType type, std::string_view name) const;
    Node* FindBackButton(GameType type) const;

private:
    MainMenuState* _state;
};

// canvasNode is a UI node with a Canvas (or under one) that the menu may fill.
MainMenu BuildMainMenu(Node& canvasNode, const MainMenuDeps& deps);

}  // namespace td
