/*
 * Connects the maze game to the menu, the stage, the idle hint and autoplay. A card's choice ends
 * in MazeGame::StartNewRound, and Build makes the screen that the hint and the driver read. Both
 * take the level's solution, projected to the screen, as the path to show or drag. The module
 * counts completed mazes and catches, and the driver reports them.
 */
#include "games/maze/MazeModule.h"

#include <fmt/format.h>

#include <charconv>

#include "engine/ui/MenuArt.h"

namespace td {

namespace {

const Color CoralWalls{0.93f, 0.45f, 0.38f, 1};
const Color HedgeWalls{0.2f, 0.5f, 0.2f, 1};

Color MazeCardColor(MazeTheme theme) {
    return theme == MazeTheme::Forest ? Color{0.82f, 0.95f, 0.74f, 1} : Color{0.74f, 0.9f, 1.0f, 1};
}

// The sea or the forest by its creatures and wall colour; the shape by the drawn maze.
MenuCardArt MazeArt(MazeTheme theme, MazeShape shape) {
    bool forest = theme == MazeTheme::Forest;
    // Read as x, y, width and height: the maze ends at 0.04 + 0.6 = 0.64 and the creatures start
    // at 0.66, and the first creature ends at 0.52, above the second's start at 0.56, so nothing
    // overlaps.
    const Rect maze{0.04f, 0.08f, 0.6f, 0.84f};
    const Rect first{0.66f, 0.12f, 0.31f, 0.4f}, second{0.68f, 0.56f, 0.28f, 0.34f};
    MenuCardArt art = forest ? MenuCardArt{{{"forest_char_fox", first}, {"forest_char_hedgehog", second}}}
                         : MenuCardArt{{{"sea_fish", first}, {"sea_crab", second}}};
    art.drawn.push_back({shape == MazeShape::Circle ? MenuArt::RoundMazeIcon() : MenuArt::SquareMazeIcon(), maze,
                         forest ? HedgeWalls : CoralWalls});
    return art;
}

// The card's choices and the driver's Pick both take their name from here, so autoplay asks for
// exactly the name the menu offers, such as "Maze.Water.Rect".
std::string ChoiceName(MazeTheme theme, MazeShape shape) {
    return fmt::format("Maze.{}.{}", ToString(theme), ToString(shape));
}

// Returns an empty string for a good plan, otherwise the message to show. The arguments exclude
// the word maze itself: maze:water:rect:2-5 arrives as water, rect, 2-5.
std::string CheckPlan(const std::vector<std::string>& args) {
    // maze:THEME:SHAPE[:FROM-TO]
    bool ok = args.size() >= 2 && args.size() <= 3 && (args[0] == "water" || args[0] == "forest") &&
              (args[1] == "rect" || args[1] == "circle");
    if (ok && args.size() == 3) {
        const std::string& range = args[2];
        auto dash = range.find('-');
        int from = 0, to = 0;
        // Each half must be read to its end, so "3x-7" is refused at the x. An empty or
        // overflowing half leaves its number at 0, which the last test refuses: "-7" gives from 0,
        // and "3-" gives to 0, less than 3.
        ok = dash != std::string::npos && std::from_chars(range.data(), range.data() + dash, from).ptr == range.data() + dash &&
             std::from_chars(range.data() + dash + 1, range.data() + range.size(), to).ptr == range.data() + range.size() &&
             from >= 1 && from <= to;
    }
    return ok ? "" : "a maze plan is maze:THEME:SHAPE[:FROM-TO] with THEME water|forest and SHAPE rect|circle";
}

// The character must exist as well as the state being Playing, because the path starts from its
// position.
bool MazePlaying(const MazeModule& module) {
    auto round = module.Game().CurrentRound().Value();
    return round && round->CurrentState().Value() == MazeRound::State::Playing && module.Screen().PlayerNode();
}

// The level's solution, from the character's place.
std::vector<Vec2> SolutionOnScreen(const MazeScreen& screen, Vec2 screenSize) {
    std::vector<Vec2> path;
    const auto* level = screen.CurrentLevel();
    auto* maze = screen.CurrentMaze();
    auto* camera = screen.WorldCamera();
    auto* player = screen.PlayerNode();
    // An empty path means the screen is not ready; both callers treat fewer than two points as
    // nothing to show.
    if (!level || !maze || !camera || !player) return path;
    // Solution points are local to the maze, so they go through its world matrix before the
    // camera; the character's position is already in world space.
    auto toWorld = maze->GetNode().WorldMatrix();
    path.push_back(camera->WorldToScreen(player->WorldPosition(), screenSize));
    for (auto& p : level->solution) path.push_back(camera->WorldToScreen(toWorld.Apply(p), screenSize));
    return path;
}

// Walks the level's solution with one drag, then closes the results and chases the sparks with the basket.
class MazeDriver final : public AutoplayDriver {
public:
    // Expects arguments that CheckPlan accepts: at() throws when one is missing, and any word
    // other than forest or circle falls back to water or rect.
    MazeDriver(const MazeModule& module, const AutoplayOrder& order) : _module(module) {
        _theme = order.args.at(0) == "forest" ? MazeTheme::Forest : MazeTheme::Water;
        _shape = order.args.at(1) == "circle" ? MazeShape::Circle : MazeShape::Rect;
    }

    bool Running() const override { return _module.IsActive().Value(); }
    int RoundsDone() const override { return _module.Completed(); }
    MenuPick Pick() const override { return {{}, ChoiceName(_theme, _shape)}; }
    const Node* ExitButton() const override { return _module.Screen().ExitButtonNode(); }
    void Report(nlohmann::json& report) const override { report["basket_catches"] = _module.BasketCatches(); }

    // Each call starts at most one action, tried in this order: drag the solution, close the
    // popup, chase the sparks. The two remembered rounds keep the drag and the chase to once per
    // maze.
    void Play(AutoplayHand& hand) override {
        const auto& screen = _module.Screen();
        // Used only to tell rounds apart, never dereferenced.
        const void* round = _module.Game().CurrentRound().Value().get();
        if (!round) return;
        if (Playing() && _walked != round) {
            auto path = SolutionOnScreen(screen, hand.ScreenSize());
            // Returns before the round is marked as walked, so a later call can try again once the
            // path is there.
            if (path.size() < 2) return;
            _walked = round;
            // On a screen 900 high, a path of 1500 takes 0.5 + 1500 / 300 = 5.5 seconds, and the
            // pause after it is 6.0.
            float length = 0;
            for (size_t i = 1; i < path.size(); ++i) length += (path[i] - path[i - 1]).Length();
            // About a third of the screen's height a second: the character keeps up with the finger.
            double seconds = 0.5 + length / (hand.ScreenSize().y / 3);
            hand.Path(path, seconds);
            hand.Pause(seconds + 0.5);
            return;
        }
        if (auto close = hand.Tappable(screen.PopupCloseButton())) {
            hand.Tap(close->Center());
            hand.Pause(1.0);
            return;
        }
        if (_basketPlayed != round && SparksFalling()) {
            auto start = BasketOnScreen(hand.ScreenSize());
            // The round is not marked yet, so a basket that cannot be placed is tried again on a
            // later call.
            if (!start) return;
            _basketPlayed = round;
            float y = start->y;
            Vec2 last = *start;
            AutoplayHand* h = &hand;
            // The height stays that of the basket at the start. The lambda is mutable so that last
            // survives between calls and the finger rests there when no spark is found.
            hand.Follow(12.0, [this, h, y, last](double) mutable {
                if (auto x = NearestSparkX(h->ScreenSize())) last = {*x, y};
                return last;
            }, [this] { return !SparksFalling(); });
        }
    }

private:
    bool Playing() const { return MazePlaying(_module); }

    bool SparksFalling() const {
        const auto& screen = _module.Screen();
        auto* sparks = screen.Sparks();
        return sparks && sparks->system.ParticleCount() > 0 && screen.basket && screen.basket->ActiveInHierarchy();
    }

    std::optional<Vec2> BasketOnScreen(Vec2 screenSize) const {
        const auto& screen = _module.Screen();
        auto* camera = screen.WorldCamera();
        if (!camera || !screen.basket || !screen.basket->ActiveInHierarchy()) return std::nullopt;
        return camera->WorldToScreen(screen.basket->WorldPosition(), screenSize);
    }

    std::optional<float> NearestSparkX(Vec2 screenSize) const {
        const auto& screen = _module.Screen();
        auto* sparks = screen.Sparks();
        auto* camera = screen.WorldCamera();
        if (!sparks || !camera) return std::nullopt;
        std::vector<Particle> live;
        sparks->system.GetParticles(live);
        // The lowest spark lands first: stand under it.
        const Particle* lowest = nullptr;
        // Only a strictly lower spark replaces the choice, so the first of equals wins. The
        // pointer refers into live, which is why the result is worked out before returning.
        for (auto& p : live)
            if (!lowest || p.position.y < lowest->position.y) lowest = &p;
        if (!lowest) return std::nullopt;
        return camera->WorldToScreen(lowest->position.XY(), screenSize).x;
    }

    const MazeModule& _module;
    MazeTheme _theme;
    MazeShape _shape;
    const void* _walked = nullptr;        // the round whose path was dragged
    const void* _basketPlayed = nullptr;  // the round whose sparks the basket chased
};

}  // namespace

std::optional<HintGesture> MazeModule::IdleHint(Vec2 screenSize) const {
    if (!MazePlaying(*this)) return std::nullopt;
    auto path = SolutionOnScreen(_screen, screenSize);
    // The first steps only: enough to show the way starts at the character and follows the corridor.
    const float reach = screenSize.y * 0.3f;
    std::vector<Vec2> steps;
    float length = 0;
    // The length is tested before a point is added, so the point that crosses the limit is still
    // included. On a screen 1000 high the reach is 300: points at 0, 200 and 400 along the path
    // are all kept, and the loop stops after the third.
    for (size_t i = 0; i < path.size() && length < reach; ++i) {
        if (i > 0) length += (path[i] - path[i - 1]).Length();
        steps.push_back(path[i]);
    }
    // A single point has no direction to trace; an empty path ends here too.
    if (steps.size() < 2) return std::nullopt;
    return HintGesture::Trace(steps);
}

// The menu card and the plan list are both built from this, so a new entry reaches both. CheckPlan
// and MazePlans spell out the theme and shape words themselves and must be extended along with it.
std::vector<MazeChoice> OfferedMazes() {
    return {{MazeTheme::Water, MazeShape::Rect, 1, MazeLevelsPerKind},
            {MazeTheme::Water, MazeShape::Circle, 1, MazeLevelsPerKind},
            {MazeTheme::Forest, MazeShape::Rect, 1, MazeLevelsPerKind},
            {MazeTheme::Forest, MazeShape::Circle, 1, MazeLevelsPerKind}};
}

GameCard MazeCard(StartMazeFn start) {
    GameCard card;
    card.type = GameType::Maze;
    card.color = {0.78f, 0.92f, 0.98f, 1};
    card.art = MazeArt(MazeTheme::Water, MazeShape::Rect);  // a fish on its way through a little maze
    // The choice captures copies of start and m, because the list lives only as long as this loop
    // while the choice is called later. An empty start makes the choice do nothing.
    for (const MazeChoice& m : OfferedMazes())
        card.choices.push_back({ChoiceName(m.theme, m.shape), MazeCardColor(m.theme), MazeArt(m.theme, m.shape),
                                [start, m] { if (start) start(m.theme, m.shape, m.fromNum, m.toNum); }});
    return card;
}

// The basket model subscribes to the game's rounds in its constructor, so the game has to be
// constructed before it.
MazeModule::MazeModule(const GameServices& services)
    : _services(services),
      _game([](std::string id) { return std::make_shared<MazeRound>(std::move(id)); }, services.signalBus,
            services.random),
      _basket(_game) {
    // MazeGame sends RoundsCompleted before it starts the next maze.
    _subscriptions += _game.RoundsCompleted().Subscribe([this](const RoundTitle&) { ++_completed; });
}

// Meant to run once per module: each call adds another Collected subscription, so a second one
// would count every catch twice.
void MazeModule::Build(const GameStage& stage) {
    auto& canvas = stage.makeCanvas("Maze Canvas", 3);
    MazeScreenDeps deps{_services.scheduler, _services.tweener, _services.input, _services.views, _services.random,
                        _game, _basket, _services.sprites, _services.levels};
    deps.playSound = [cue = _services.playCue](const std::string& name) { cue(name); };
    deps.speak = _services.speak;
    _screen = BuildMazeScreen(stage.world, canvas, deps);
    _subscriptions += _basket.Collected.Subscribe([this] { ++_basketCatches; });
}

// The callback holds this module, so the cards must not be used after it is gone.
std::vector<GameCard> MazeModule::Cards() {
    return {MazeCard([this](MazeTheme theme, MazeShape shape, std::int32_t from, std::int32_t to) {
        _game.StartNewRound(theme, shape, from, to);
    })};
}

// Lists one plan per offered maze without a range, such as "maze:water:rect"; CheckPlan also
// accepts a range after it.
std::vector<GamePlanRules> MazePlans() {
    GamePlanRules rules{"maze", GameType::Maze, CheckPlan, {}, false};
    for (const MazeChoice& m : OfferedMazes())
        rules.everyPlan.push_back(fmt::format("maze:{}:{}", m.theme == MazeTheme::Forest ? "forest" : "water",
                                              m.shape == MazeShape::Circle ? "circle" : "rect"));
    return {rules};
}

// The driver keeps a reference to this module and must not outlive it.
std::unique_ptr<AutoplayDriver> MazeModule::MakeDriver(GameType, const AutoplayOrder& order) {
    return std::make_unique<MazeDriver>(*this, order);
}

}  // namespace td
