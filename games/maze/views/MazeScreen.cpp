/*
 * Builds the maze screen as two trees, a world node with camera, levels, player and basket, and a
 * canvas child with score panel, exit button and result popup. BuildMazeScreen makes the parts in
 * dependency order, filling in the pointers a part needs before calling its Init. The level loader
 * is created early, because other parts refer to it, but initialised late, because its callbacks
 * need the popup and the player. Once built, the camera fit runs on each scheduler frame and zooms
 * out when a level would reach under the exit button.
 */
#include "games/maze/views/MazeScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/HomeButton.h"
#include "games/maze/views/MazeArt.h"

namespace td {

namespace {

RectTransform& Ui(Node& node) { return UiRect(node); }

Node& Stretched(Node& parent, std::string name) { return CreateStretchedChild(parent, std::move(name)); }

Node& Boxed(Node& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset = {}, Vec2 pivot = {0.5f, 0.5f}) {
    auto& node = parent.CreateChild(std::move(name));
    auto& rt = Ui(node);
    // Both anchors are one point, so sizeDelta is the full size of the box and offset runs from
    // that point to the pivot.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.sizeDelta = size;
    rt.anchoredPosition = offset;
    return node;
}

const Color ButtonGreen{0.3f, 0.75f, 0.35f, 1};
const Color CounterBlue{0.18f, 0.42f, 0.78f, 1};

// Needs screen.loader to be set, as it reads LoadFailed from it. The node it stores in
// screen.exitButtonNode is the control MazeCameraFit later keeps clear of the maze.
void BuildExit(Node& ui, MazeScreen& screen, const MazeScreenDeps& deps) {
    HomeButtonView home = BuildHomeButton(ui, "Exit", {{0, 0}, {0, 0}, {36, 36}, MazeScreen::ExitButtonSize});
    Node& node = *home.node;
    auto& button = *home.button;
    auto& exit = node.AddComponent<MazeExitButton>();
    exit.Init(deps.game, button, screen.loader->LoadFailed());
    screen.exitButton = &exit;
    screen.exitButtonNode = &node;
}

// Needs screen.basket and screen.camera to be set, since the panel copies both pointers before its
// Init.
void BuildScorePanel(Node& ui, MazeScreen& screen, const MazeScreenDeps& deps) {
    auto& node = Boxed(ui, "ScorePanel", {0, 0}, {110, 110});
    AddImage(node, MazeArt::Disc(), CounterBlue, false);
    auto& textNode = Stretched(node, "Text");
    auto& text = textNode.AddComponent<Text>();
    text.fontSize = 64;
    text.color = Color::White();
    auto& panel = node.AddComponent<BasketScorePanel>();
    panel.basket = screen.basket;
    panel.camera = screen.camera;
    panel.totalText = &text;
    panel.Init(deps.basketModel, deps.scheduler, deps.input);
    screen.scorePanel = &panel;
}

void BuildPopup(Node& ui, MazeScreen& screen, const MazeScreenDeps& deps) {
    auto& node = Stretched(ui, MazeBasketResultPopup::Name);
    AddImage(node, nullptr, {0.1f, 0.15f, 0.3f, 0.45f}, true);  // dims and blocks the maze behind
    auto& card = Boxed(node, "Card", {0.5f, 0.5f}, {560, 440});
    AddImage(card, MazeArt::RoundedCard(), {1, 0.98f, 0.92f, 1}, true);
    auto& basket = Boxed(card, "Basket", {0.5f, 0.5f}, {220, 154}, {-120, -50});
    AddImage(basket, MazeArt::Basket(), Color::White(), false).preserveAspect = true;
    auto& scoreNode = Boxed(card, "Score", {0.5f, 0.5f}, {220, 200}, {130, -50});
    auto& score = scoreNode.AddComponent<Text>();
    score.fontSize = 160;
    score.color = CounterBlue;
    score.outline = 4;
    auto& closeNode = Boxed(card, "Close", {0.5f, 1}, {150, 150}, {0, -30}, {0.5f, 1});
    AddImage(closeNode, MazeArt::Disc(), ButtonGreen, true);
    auto& tick = Boxed(closeNode, "Tick", {0.5f, 0.5f}, {96, 96});
    AddImage(tick, MazeArt::Tick(), Color::White(), false);
    auto& close = closeNode.AddComponent<Button>();
    auto& popup = node.AddComponent<MazeBasketResultPopup>();
    popup.score = &score;
    popup.close = &close;
    popup.speech = deps.speak;
    popup.Init(deps.game, deps.basketModel, deps.scheduler, deps.views);
    screen.popup = &popup;
}

// Zooms the camera out just enough that the level clears the home button in the top-left
// corner (sideways or downwards, whichever costs less): on a 4:3 tablet the bigger levels would
// otherwise reach under it.
class MazeCameraFit final : public Component {
public:
    static constexpr float GapPixels = 8;

    void Init(FrameScheduler& scheduler, const InputRouter& input, Camera& camera, const MazeLevelLoader& loader,
              const Node& control) {
        // Worked out again every frame, so a new level, a resized screen or a moved button needs
        // no extra notice. The callback holds references, so the camera, loader, input and control
        // must live as long as this subscription.
        _frames = scheduler.OnFrame([&input, &camera, &loader, &control](double) {
            auto* maze = loader.CurrentMaze();
            camera.orthographicSize = maze ? FitSize(maze->level.bounds, input.ScreenSize(), ControlCorner(control))
                                           : MazeScreen::CameraSize;
            // The level's backdrop is made for the usual view; it grows with the zoom to fill the screen.
            if (Node* backdrop = maze ? maze->GetNode().FindChild("Background") : nullptr) {
                const float k = camera.orthographicSize / MazeScreen::CameraSize;
                backdrop->SetLocalScale({k, k});
            }
        });
    }

    // The smallest size from CameraSize up at which the bounds (centred on the camera) stay clear
    // of a control reaching from the top-left corner to `corner` (screen pixels).
    static float FitSize(const Rect& bounds, Vec2 screen, Vec2 corner) {
        // Takes the side farther from the centre, because the view grows equally both ways: x = -6
        // with w = 10 spans -6 to 4 and gives 6.
        const float halfW = std::max(std::abs(bounds.x), std::abs(bounds.x + bounds.w));
        const float halfH = std::max(std::abs(bounds.y), std::abs(bounds.y + bounds.h));
        // The orthographic size is half the view's height in world units, so a span of 2 * half
        // covers half * screen.y / size pixels. Solving for a span that just fits the room gives
        // the size; no room at all gives infinity, so the other direction wins.
        auto needed = [&screen](float half, float room) {
            return room > 0 ? half * screen.y / room : std::numeric_limits<float>::infinity();
        };
        // The corner is taken off twice because the level stays centred. On a 1024 by 768 screen
        // with the corner at (150, 150), the room is 1024 - 2 * 158 = 708 across and 452 down.
        // Half extents of 6 and 4 then need sizes of about 6.51 and 6.80, so the smaller, 6.51, is
        // used unless CameraSize is larger.
        const float sideways = needed(halfW, screen.x - 2 * (corner.x + GapPixels));
        const float downwards = needed(halfH, screen.y - 2 * (corner.y + GapPixels));
        const float size = std::min(sideways, downwards);
        // Infinite only when neither direction has room; the usual size is kept then, as no zoom
        // would help.
        return std::isfinite(size) ? std::max(MazeScreen::CameraSize, size) : MazeScreen::CameraSize;
    }

private:
    static Vec2 ControlCorner(const Node& control) {
        auto* rt = control.GetComponent<RectTransform>();
        auto* canvas = CanvasOf(control);
        // A zero corner leaves just the gap to keep free at the edges.
        if (!rt || !canvas) return {};
        const Rect r = ScreenRectOf(*rt, *canvas);
        return {r.x + r.w, r.y + r.h};
    }

    Subscription _frames;
};

}  // namespace

// services refers to this component's own physics world, so whoever keeps services depends on this
// component staying alive.
MazeScreenState::MazeScreenState(const MazeScreenDeps& deps)
    : services{deps.scheduler, deps.tweener, physics, deps.random, deps.game, deps.playSound} {
    _physicsRun = physics.RunOn(deps.scheduler);
}

// The result points into the level's root component, so it must not be kept once that level is
// gone. It is null while no level is loaded.
const MazeLevel* MazeScreen::CurrentLevel() const {
    auto* maze = CurrentMaze();
    return maze ? &maze->level : nullptr;
}

ParticleView* MazeScreen::Sparks() const {
    auto* maze = CurrentMaze();
    return maze && maze->chest ? maze->chest->openParticles : nullptr;
}

MazeScreen BuildMazeScreen(Node& worldRoot, Node& canvasNode, const MazeScreenDeps& deps) {
    MazeScreen screen;
    auto& world = worldRoot.CreateChild("MazeScreen");
    screen.worldNode = &world;
    auto& state = world.AddComponent<MazeScreenState>(deps);
    screen.state = &state;
    // A reference, not a copy: MazePlayer stores its address, so it has to be the one inside the
    // state component and not a local.
    const MazeViewServices& services = state.services;

    auto& cameraNode = world.CreateChild("MazeCamera");
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.orthographicSize = MazeScreen::CameraSize;
    camera.background = {0.74f, 0.9f, 0.96f, 1};
    screen.camera = &camera;

    auto& levels = world.CreateChild("Levels");
    auto& loader = levels.AddComponent<MazeLevelLoader>();
    loader.mazeCamera = &camera;
    loader.mazeSpawnRoot = &levels;
    screen.loader = &loader;

    auto& playerNode = world.CreateChild("Player");
    auto& spriteNode = playerNode.CreateChild("Sprite");
    auto& sprite = spriteNode.AddComponent<SpriteRenderer>();
    sprite.sortingOrder = MazeLayers::Player;
    auto& scaler = spriteNode.AddComponent<SpriteScaler>();
    auto& touchNode = playerNode.CreateChild("Touch");
    auto& touch = touchNode.AddComponent<SpriteRenderer>();
    touch.sprite = MazeArt::Disc();
    // Fully transparent, and one order below the character yet above the level's walls, bubbles
    // and chest. It gets its size from MazePlayer, which sets it whenever it makes a body, so
    // touchArea must be assigned before player.Init.
    touch.color = Color::White().WithAlpha(0);
    touch.sortingOrder = MazeLayers::Player - 1;
    auto& player = playerNode.AddComponent<MazePlayer>();
    player.sprite = &sprite;
    player.spriteScaler = &scaler;
    player.touchArea = &touch;
    player.Init(services, deps.sprites, camera, deps.input);
    screen.player = &player;

    auto& basketNode = world.CreateChild("Basket");
    basketNode.SetLocalPosition(Vec2{0, MazeScreen::BasketY});
    auto& basketSprite = basketNode.AddComponent<SpriteRenderer>();
    basketSprite.sprite = MazeArt::Basket();
    basketSprite.sortingOrder = MazeLayers::Basket;
    Vec2 natural = basketSprite.sprite->SizeInUnits();
    // Keeps the picture's proportions: one 2 units wide and 1.4 high gives a height of 0.7 *
    // BasketWidth.
    basketSprite.size = Vec2{MazeScreen::BasketWidth, MazeScreen::BasketWidth * natural.y / natural.x};
    auto& basketGame = basketNode.AddComponent<BasketGame>();
    basketGame.sprite = &basketSprite;
    auto& basket = basketNode.AddComponent<Basket>();
    basket.playSound = deps.playSound;
    basket.catchSfx = MazeSounds::Catch;
    MazeLevelLoader* loaderPtr = &loader;
    // Looks the chest's sparks up at each call, because they belong to the current level and a
    // stored pointer would outlive it. The basket gets null when there is no level or no chest.
    basket.Init(deps.basketModel, deps.scheduler, deps.tweener, [loaderPtr]() -> ParticleView* {
        auto* maze = loaderPtr->CurrentMaze();
        return maze && maze->chest ? maze->chest->openParticles : nullptr;
    });
    auto& moving = basketNode.AddComponent<BasketMoving>();
    moving.Init(camera, deps.input);
    basketGame.Init(deps.game, deps.scheduler, deps.tweener);
    screen.basket = &basketNode;
    screen.basketMoving = &moving;

    if (!CanvasOf(canvasNode)) canvasNode.AddComponent<Canvas>();
    Ui(canvasNode);
    auto& ui = Stretched(canvasNode, "MazeUi");
    screen.uiNode = &ui;
    BuildScorePanel(ui, screen, deps);
    BuildExit(ui, screen, deps);
    BuildPopup(ui, screen, deps);
    // Comes after BuildExit, which sets the exitButtonNode dereferenced here.
    cameraNode.AddComponent<MazeCameraFit>().Init(deps.scheduler, deps.input, camera, loader, *screen.exitButtonNode);

    // The callbacks capture these pointers and not screen, which is a local returned by value.
    MazeBasketResultPopup* popup = screen.popup;
    MazePlayer* playerPtr = &player;
    // Each level brings its own player radius; SetRadius makes a new body only when it differs
    // from the present one.
    loader.Init(services, deps.levels, deps.sprites, [popup] { popup->Show(); },
                [playerPtr](MazeLevelRoot& maze) { playerPtr->SetRadius(maze.level.playerRadius); });

    auto& presenter = world.AddComponent<MazeGamePresenter>();
    // The world node itself is not in this list, as it carries the presenter, the physics state
    // and the events hook.
    presenter.Init(deps.game.IsActive(), {&cameraNode, &levels, &playerNode, &basketNode, &ui});
    screen.presenter = &presenter;
    auto& events = world.AddComponent<MazeEventsHook>();
    // Both callbacks are in place before Init hands the hook the active flag, so they are there
    // for the first change.
    events.events.MazeStarted = deps.mazeStarted;
    events.events.MazeStopped = deps.mazeStopped;
    events.Init(deps.game.IsActive());
    screen.events = &events;
    return screen;
}

}  // namespace td
