/*
 * Wires the complete puzzle screen to real models, fake asset stores and a hand-driven clock, so a
 * test can play a game without a window or real waiting. A test starts a game through the game
 * presenter, then advances time in frames; timers, fades and asset deliveries move only when the
 * clock is ticked. One picture map feeds both the sprite store and the lookup that pieces use, so
 * a shown sprite can be compared by pointer with the one registered for its key. The fixture's
 * members hold references to one another, so their declaration order is part of the wiring.
 */
#pragma once
// The drag-and-drop screen built over the real models on virtual time, with pictures made of
// pixels and the shipped scene pieces, and an input router on a 1280 x 800 screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/GameModel.h"
#include "engine/core/Random.h"
#include "engine/scene/DrawList.h"
#include "games/puzzle/views/PuzzleScreen.h"
#include "tests/common/FakeAssetStore.h"
#include "tests/common/GameSignalBus.h"

namespace td::testing {

// Hands out the same round for whatever game type is asked, so the test can watch the very object
// the game plays. It holds only a reference: the round has to outlive the factory.
struct PuzzleOnly final : RoundModelFactory {
    explicit PuzzleOnly(PuzzleGameRoundModel& round) : round(round) {}
    IRoundModel& Create(GameType) override { return round; }
    PuzzleGameRoundModel& round;
};

// Each call makes a new sprite of 4 x 4 opaque white pixels. They all look alike, so tests tell
// pictures apart by pointer, not by content.
inline std::shared_ptr<Sprite> PixelSprite(const std::string& name) {
    return Sprite::FromTexture(std::make_shared<PixelTexture>(4, 4, 0xFFFFFFFFu), name);
}

// Every picture the catalog's elements, the win effect and the bursts name.
inline std::vector<std::string> AllPictureKeys() {
    std::vector<std::string> keys = {"star",           "balloon_red", "balloon_blue", "balloon_green",
                                     "balloon_yellow", "h1",          "h2",           "h3"};
    for (int i = 1; i <= 12; ++i) keys.push_back("food_" + std::to_string(i));
    for (auto& e : GameElementProviderMock::BuildCatalog()) {
        keys.push_back(e.Id);
        keys.push_back(e.LeftId);
        keys.push_back(e.RightId);
    }
    return keys;
}

// A missing file gives null without failing the test, because callers probe for names that may not
// exist. A file that exists but does not parse records a failure with its key and error, and the
// null is still returned.
inline std::shared_ptr<ScenePiece> ShippedPiece(const std::string& key) {
    std::ifstream file(std::filesystem::path(TD_ASSETS_DIR) / "pieces" / (key + ".json"));
    if (!file) return nullptr;
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto piece = ScenePiece::Parse(text.str(), error);
    EXPECT_TRUE(piece) << key << ": " << error;
    return piece;
}

class PuzzleScreenTest : public ::testing::Test {
protected:
    static constexpr Vec2 Screen{1280, 800};

    PuzzleScreenTest() {
        Log::SetStderrLevel(LogLevel::Warning);
        for (auto& key : AllPictureKeys()) {
            // The map and the store get the same pointer; a separate sprite for each would break
            // every comparison of a view's sprite with Picture(key).
            auto sprite = PixelSprite(key);
            pictures[key] = sprite;
            spriteStore->Add(key, sprite);
        }
        // Probes three piece names per element, for example d1_fp, d1_hp and d1_halfp for d1, and
        // registers those that have a file.
        for (auto& e : GameElementProviderMock::BuildCatalog())
            for (const auto& key : {e.Id + "_fp", e.Id + "_hp", e.Id + "_halfp"})
                if (auto piece = ShippedPiece(key)) pieceStore->Add(key, piece);
        game.Initialize();
        auto& cameraNode = scene.CreateChild("Main Camera");
        camera = &cameraNode.AddComponent<Camera>();
        world = &scene.CreateChild("World");
        canvasNode = &scene.CreateChild("Puzzle Canvas");
        input.SetScreenSize(Screen);
        // The picture lookup captures the fixture and reads the map at the time of the call, so a
        // test that empties the map later changes what new pieces find.
        screen = BuildPuzzleScreen(
            *canvasNode,
            PuzzleScreenDeps{clock, tweener, input, bus, game, round, draggable, zoneFactory, colors, backButtons,
                             sprites, pieces, [this](const std::string& key) { return Picture(key); }, *world});
        LayoutCanvases(scene, Screen);
    }

    // An unknown key gives null and no test failure, which is how a picture that cannot be loaded
    // is imitated.
    std::shared_ptr<Sprite> Picture(const std::string& key) const {
        auto it = pictures.find(key);
        return it == pictures.end() ? nullptr : it->second;
    }

    void Start(const std::string& set, GameType type) { screen.gamePresenter->StartGameWithElementSet({type, set}); }

    // One frame as the host runs it: the clock, then the end of the input frame.
    void Frame(double dt = 1.0 / 60.0) {
        clock.Tick(dt);
        input.EndFrame();
    }
    void Run(double seconds) {
        // The last step is cut short so the total is exact: Run(0.31) makes 18 full frames, 0.3 s,
        // and one of 0.01 s. The 1e-9 keeps rounding residue from adding an extra, nearly empty
        // frame.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) Frame(std::min(1.0 / 60.0, seconds - t));
    }

    Rect ScreenRect(Node& node) {
        LayoutCanvases(scene, Screen);
        return ScreenRectOf(node.RequireComponent<RectTransform>(), canvasNode->RequireComponent<Canvas>());
    }

    // Compares pointers, so an equal-looking copy of an element is not found. Passing null matches
    // the first empty zone.
    const PuzzleScreen::Zone* ZoneHolding(const GameElementModelPtr& element) const {
        for (auto& zone : screen.zones)
            if (zone.model->GameEllement.Value() == element) return &zone;
        return nullptr;
    }

    // A finger from a to b in small steps, a frame each, lifted at b.
    void DragOnScreen(Vec2 a, Vec2 b, int steps = 20) {
        input.PointerDown(1, a);
        Frame();
        // The last move, at i equal to steps, already lands on b, so the lift happens without a
        // jump. With the default 20 steps the drag takes 22 frames, about 0.37 s of clock time.
        for (int i = 1; i <= steps; ++i) {
            input.PointerMove(1, Lerp(a, b, static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        input.PointerUp(1, b);
        Frame();
    }

    // The clock comes first because many members below are constructed from it. Destruction runs
    // in reverse, so the screen, declared last, goes before the models, scene and input it was
    // built on. Keep each member below those it refers to.
    FrameScheduler clock;
    Tweener tweener{clock};
    // The fixed seed makes the round's draws the same on every run.
    Random random{7};
    DeclaredSignalBus bus;
    GameElementProviderMock elements;
    GameElementSetProviderMock sets;
    CheckerFactory checkers;
    ColoredElementLogic colors{clock};
    DraggableElementModel draggable;
    DropZoneCache cache;
    DropZoneModelFactory zoneFactory{cache};
    PuzzleGameRoundModel round{checkers, bus, colors, draggable, random, clock};
    PuzzleOnly factory{round};
    GameModel game{elements, sets, bus, factory, clock};
    BackButtonEditorProvider backKey;
    BackButtonService backButtons{backKey};

    std::map<std::string, std::shared_ptr<Sprite>> pictures;
    std::shared_ptr<FakeAssetStore<Sprite>> spriteStore = std::make_shared<FakeAssetStore<Sprite>>(clock);
    std::shared_ptr<FakeAssetStore<ScenePiece>> pieceStore = std::make_shared<FakeAssetStore<ScenePiece>>(clock);
    KeyedAssetLoader<Sprite> sprites{spriteStore};
    KeyedAssetLoader<ScenePiece> pieces{pieceStore};

    Node scene{"Scene"};
    Camera* camera = nullptr;
    Node* world = nullptr;
    Node* canvasNode = nullptr;
    InputRouter input{scene};
    PuzzleScreen screen;
};

}  // namespace td::testing
