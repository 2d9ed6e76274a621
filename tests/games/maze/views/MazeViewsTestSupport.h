#pragma once
// A maze screen over the real asset catalogue (or a fake level store), on the virtual clock,
// with a finger that drags and taps through the input router as a child would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/FileAssetStore.h"
#include "engine/scene/DrawList.h"
#include "games/maze/views/MazeScreen.h"
#include "tests/common/FakeAssetStore.h"
#include "tests/games/maze/MazeTestSupport.h"

namespace td::testing {

struct MazeViewsRig {
    static constexpr double Frame = 1.0 / 60;

    // fakeLevelFiles: the level files come from fakeLevels instead of the real catalogue.
    explicit MazeViewsRig(bool fakeLevelFiles = false)
        : levels(fakeLevelFiles ? std::static_pointer_cast<IKeyedAssetStore<TextAsset>>(fakeLevels)
                                : std::static_pointer_cast<IKeyedAssetStore<TextAsset>>(store)) {
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        screen = BuildMazeScreen(world, canvas,
                                 MazeScreenDeps{.scheduler = clock,
                                                .tweener = tweener,
                                                .input = input,
                                                .views = views,
                                                .random = rng,
                                                .game = maze.Game,
                                                .basketModel = basket,
                                                .sprites = sprites,
                                                .levels = levels,
                                                .playSound = [this](const std::string& cue) { sounds.push_back(cue); },
                                                .speak = [this](const std::string& text) { said.push_back(text); }});
    }

    MazeRoundPtr Round() const { return maze.Current(); }
    MazeRound::State State() const { return Round() ? Round()->CurrentState().Value() : MazeRound::State::Created; }

    void Start(MazeTheme theme, MazeShape shape, int level) { maze.Game.StartNewRound(theme, shape, level, level); }

    // Steps frames until the condition holds; false if it never did within the time.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 10) {
        for (double t = 0; t <= maxSeconds; t += Frame) {
            if (condition()) return true;
            clock.Tick(Frame);
        }
        return condition();
    }
    bool RunUntilState(MazeRound::State state, double maxSeconds = 10) {
        return RunUntil([&] { return State() == state; }, maxSeconds);
    }
    void Run(double seconds) { clock.Advance(seconds, Frame); }

    Vec2 ToScreen(Vec2 worldPoint) const { return screen.camera->WorldToScreen(worldPoint, input.ScreenSize()); }
    Vec2 PlayerPosition() const { return screen.PlayerBody()->Position(); }
    // Teleports the character and lets a frame pass, so its node follows.
    void PlacePlayer(Vec2 at) {
        screen.PlayerBody()->StopMoving();
        screen.PlayerBody()->SetPosition(at);
        clock.Tick(Frame);
    }

    // A finger: down at a world point, then moves (each followed by a frame), then up.
    void FingerDown(Vec2 worldPoint) {
        input.PointerDown(0, ToScreen(worldPoint));
        finger = worldPoint;
    }
    void FingerMove(Vec2 worldPoint, int frames = 1) {
        input.PointerMove(0, ToScreen(worldPoint));
        finger = worldPoint;
        for (int i = 0; i < frames; ++i) clock.Tick(Frame);
    }
    void FingerUp() {
        input.PointerUp(0, ToScreen(finger));
        input.EndFrame();
    }
    // Presses the player and moves past the drag threshold, so the drag has begun.
    void BeginDragOnPlayer() {
        FingerDown(PlayerPosition());
        FingerMove(PlayerPosition() + Vec2{0.2f, 0});
    }

    void Tap(Node& uiNode) {
        LayoutCanvases(root, input.ScreenSize());
        Vec2 at = ScreenRectOf(uiNode.RequireComponent<RectTransform>(), *CanvasOf(uiNode)).Center();
        input.PointerDown(0, at);
        input.PointerUp(0, at);
        input.EndFrame();
    }

    FrameScheduler clock;
    Tweener tweener{clock};
    ViewManager views{tweener};
    Random rng{7};
    MazeGameRig maze;
    BasketModel basket{maze.Game};
    std::shared_ptr<FileAssetStore> store = std::make_shared<FileAssetStore>(TD_ASSETS_DIR, clock);
    KeyedAssetLoader<Sprite> sprites{std::static_pointer_cast<IKeyedAssetStore<Sprite>>(store)};
    std::shared_ptr<FakeAssetStore<TextAsset>> fakeLevels = std::make_shared<FakeAssetStore<TextAsset>>(clock);
    KeyedAssetLoader<TextAsset> levels;
    Node root{"Root"};
    Node& world = root.CreateChild("World");
    Node& canvas = root.CreateChild("Maze Canvas");
    InputRouter input{root};
    MazeScreen screen;
    std::vector<std::string> sounds;
    std::vector<std::string> said;
    Vec2 finger;
};

// A level file with these contents, under its id.
inline void AddLevelFile(FakeAssetStore<TextAsset>& files, const std::string& id, std::string bytes) {
    files.Add(id, std::make_shared<TextAsset>(TextAsset{id, std::move(bytes)}));
}

}  // namespace td::testing
