#pragma once
// One game's room as the app sees it: its menu cards as data, its screen built from the services
// below, whether it runs, the rounds its model completes and what the autoplayer does inside it.
// The app, the menu and the autoplayer loop over a list of these and know no game by name.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetLoader.h"
#include "core/GameTypes.h"
#include "core/ISpeechService.h"
#include "engine/assets/AssetManifest.h"
#include "engine/assets/ScenePiece.h"
#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Observable.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Input.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/HintHand.h"
#include "engine/ui/ViewManager.h"

namespace td {

class IGameElementSetProvider;
class Localization;

// --- menu cards as data ---

// A picture from the pictures bundle, placed by fractions of the card (top-left origin).
struct CardPicture {
    CardPicture(std::string k, Rect b, Color t = Color::White()) : key(std::move(k)), box(b), tint(t) {}
    std::string key;
    Rect box;
    Color tint = Color::White();
};

// A drawing made in code, placed like a picture; drawn under the pictures.
struct CardDrawing {
    std::shared_ptr<Sprite> sprite;
    Rect box;
    Color tint = Color::White();
};

struct MenuCardArt {
    MenuCardArt(std::vector<CardPicture> p = {}, std::optional<Rect> cover = std::nullopt)
        : pictures(std::move(p)), scratchCover(cover) {}
    std::vector<CardPicture> pictures;
    std::vector<CardDrawing> drawn;
    std::optional<Rect> scratchCover;  // where a scratch cover lies over the pictures
};

// A button on a kind's screen: a set, a maze, a board. `name` is its node's name, stable for checks.
struct MenuChoice {
    std::string name;
    Color color;
    MenuCardArt art;
    std::function<void()> start;
};

// A toggle in the row above the choices (one group: one is on); tells the game when it turns on or off.
struct MenuOption {
    std::string name;
    std::shared_ptr<Sprite> icon;
    std::function<bool()> isOn;  // read when the menu is built
    std::function<void(bool)> toggled;
};

// One top-level card and the screen behind it. Without choices the card starts the game itself.
struct GameCard {
    GameType type = GameType::Shadows;
    Color color;
    MenuCardArt art;
    std::vector<MenuChoice> choices;
    std::vector<MenuOption> options;
    std::function<void()> start;  // the card's action when it has no choices
};

// --- what a game is built from ---

// The application's services a game's screen and models may use. References live as long as the app.
struct GameServices {
    FrameScheduler& scheduler;
    Tweener& tweener;
    InputRouter& input;
    ViewManager& views;
    Random& random;
    SignalBus& signalBus;
    IGameElementSetProvider& setProvider;
    Localization& localization;
    IAssetLoader<Sprite>& sprites;
    IAssetLoader<ScenePiece>& pieces;
    IAssetLoader<TextAsset>& levels;
    // The speech service of the moment (it is replaced once the voice has started).
    std::function<ISpeechService&()> speech;
    // Speaks a text through the speech channel.
    std::function<void(const std::string&)> speak;
    // A word of praise in the current language.
    std::function<void()> speakCompliment;
    // Plays a named effect.
    std::function<void(std::string_view)> playCue;
};

// Where a game puts its screen: the world (3D and sprites under the main camera) and a canvas of its own.
struct GameStage {
    Node& world;
    // A new canvas under the root at this sort order.
    std::function<Node&(const char* name, int sortOrder)> makeCanvas;
};

// --- the autoplayer inside a game ---

// What a game's autoplay driver may do: synthetic touches at screen positions, pauses and dice.
class AutoplayHand {
public:
    virtual ~AutoplayHand() = default;
    virtual double Now() const = 0;
    virtual Vec2 ScreenSize() const = 0;
    virtual void Tap(Vec2 at) = 0;
    virtual void Path(std::vector<Vec2> points, double seconds) = 0;
    // A finger held for `seconds`, where `at` says (asked every frame), lifted early once `done`.
    virtual void Follow(double seconds, std::function<Vec2(double)> at, std::function<bool()> done) = 0;
    // Nothing more is done for this long from now.
    virtual void Pause(double seconds) = 0;
    // The node's rectangle on screen while a tap on it would land; none while it is hidden or faded.
    virtual std::optional<Rect> Tappable(const Node* node) const = 0;
    virtual double Roll() = 0;  // uniform in [0, 1)
    virtual int Range(int from, int to) = 0;  // both ends included
};

// A plan's choices for one game: its arguments after the name and its keys.
struct AutoplayOrder {
    std::vector<std::string> args;
    std::string set;  // the first argument, or the game's first choice
    double mistakes = 0;
    int pops = 0;
};

// What the autoplayer taps on the kind's screen: the options to turn on first, then the choice.
struct MenuPick {
    std::vector<std::string> options;
    std::string choice;
};

class AutoplayDriver {
public:
    virtual ~AutoplayDriver() = default;
    virtual bool Running() const = 0;
    // Rounds completed so far (the driver may count its own goes, for a game without rounds).
    virtual int RoundsDone() const = 0;
    virtual MenuPick Pick() const = 0;
    // One step of play, when no gesture is in flight.
    virtual void Play(AutoplayHand& hand) = 0;
    virtual const Node* ExitButton() const = 0;
    // One tap at a time on the exit: the game leaves at once.
    virtual bool ExitsAtOnce() const { return true; }
    virtual void Report(nlohmann::json&) const {}
};

// --- the plan grammar ---

// One game name of the autoplay plans; each game's folder offers its own, the registry lists them.
struct GamePlanRules {
    GamePlanRules(std::string n, GameType t, std::function<std::string(const std::vector<std::string>&)> c,
                  std::vector<std::string> every = {}, bool choice = true, bool oneRound = false)
        : name(std::move(n)), type(t), check(std::move(c)), everyPlan(std::move(every)), needsChoice(choice),
          oneRoundPerGo(oneRound) {}
    std::string name;  // "maze"
    GameType type = GameType::Shadows;
    // Empty when the arguments are fine, else the message for the parent at the command line.
    std::function<std::string(const std::vector<std::string>& args)> check;
    // The plans `all` plays of this game, without their keys.
    std::vector<std::string> everyPlan;
    bool needsChoice = true;  // false: the game starts without a choice of set
    bool oneRoundPerGo = false;  // a toy without rounds: one go is one round
};

// --- the module ---

// Presses a home button the way a tap does, if it is on screen.
inline void PressIfShown(Node* node) {
    auto* button = node ? node->GetComponent<Button>() : nullptr;
    if (button && node->ActiveInHierarchy()) button->Click();
}

class GameModule {
public:
    virtual ~GameModule() = default;
    // Builds the screen and binds it to the models; once, after the app's services exist.
    virtual void Build(const GameStage& stage) = 0;
    // The module's top-level cards, in menu order.
    virtual std::vector<GameCard> Cards() = 0;
    virtual ReadOnlyObservable<bool> IsActive() const = 0;
    // Covers the menu while active: the menu's views go away (a session game keeps its own switch).
    virtual bool FullScreen() const { return true; }
    // Each round completed, by its title, as the game's model announces it.
    virtual Observable<RoundTitle> RoundsCompleted() const = 0;
    // True when the round's end also arrives as the bus's finished signal, which the run report counts.
    virtual bool FinishesOnBus() const { return false; }
    // A mini-game with music of its own: the menu theme rests while it is active.
    virtual bool HasOwnMusic() const { return false; }
    // Whether a round is on the board (each new round yields true), for the music's cue; none: not followed.
    virtual std::optional<Observable<bool>> RoundPresent() const { return std::nullopt; }
    virtual Node* ExitButton(GameType type) const = 0;
    // Leaves the game as its home button does (the back key while it is active).
    virtual void Leave() = 0;
    // What is being played inside it now (a maze's world, a board's shape), for the play record.
    virtual std::string OpenChoice() const { return {}; }
    virtual std::unique_ptr<AutoplayDriver> MakeDriver(GameType type, const AutoplayOrder& order) = 0;
    // The move the idle hand shows now, in screen pixels (screenSize: the screen's); none while no
    // move waits for the child (loading, a win, a card being judged) or the room is not playing.
    virtual std::optional<HintGesture> IdleHint(Vec2 /*screenSize*/) const { return std::nullopt; }
};

}  // namespace td
