#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/scene/DrawList.h"
#include "engine/ui/BackButtonService.h"
#include "games/puzzle/views/BreakGameButton.h"
#include "games/puzzle/views/GameExitControls.h"
#include "games/scratch/views/ScratchScreen.h"
#include "tests/common/FakeAssetStore.h"
#include "tests/common/GameSignalBus.h"
#include "tests/common/ScreenLayout.h"
#include "tests/games/scratch/views/ScratchTestSupport.h"

namespace td {
namespace {

constexpr Vec2 Screen{1280, 800};

class Elements final : public IGameElementProvider {
public:
    Observable<std::vector<GameElementDto>> AllElementsObservable() const override {
        GameElementDto cat;
        cat.Id = "cat";
        cat.AssetBundleName = "animals";
        GameElementDto cow = cat;  // as the catalog's elements: a picture at twice the size too
        cow.Id = "cow";
        cow.LargeId = "cow_large";
        return Observable<std::vector<GameElementDto>>::Return({cat, cow});
    }
};

class Sets final : public IGameElementSetProvider {
public:
    Observable<std::vector<GameElementSetDto>> SetsObservable() const override {
        GameElementSetDto farm;
        farm.Id = "farm";
        farm.ElementIds = {"cat"};
        GameElementSetDto barn;
        barn.Id = "barn";
        barn.ElementIds = {"cow"};
        return Observable<std::vector<GameElementSetDto>>::Return({farm, barn});
    }
};

class NoRound final : public IRoundModel {
public:
    void StartRound(GameType, const std::vector<GameElementModelPtr>&) override {}
};

class Rounds final : public RoundModelFactory {
public:
    explicit Rounds(IRoundModel& scratch) : _scratch(scratch) {}
    IRoundModel& Create(GameType type) override {
        return type == GameType::ScratchPictureDrawing ? _scratch : _other;
    }

private:
    IRoundModel& _scratch;
    NoRound _other;
};

// The whole screen on the real session and round models, a real router and a fake store that
// answers on the next frame. Frames run as the platform runs them: update, then the render's
// layout, then the router's EndFrame.
class ScratchScreenTest : public ::testing::Test {
protected:
    ScratchScreenTest() {
        game.Initialize();
        canvasNode = &root.CreateChild("ScratchCanvas");
        canvasNode->AddComponent<Canvas>();
        router.SetScreenSize(Screen);
        screen = BuildScratchScreen(*canvasNode, {clock, tweener, input, bus, round, game, loader, [this] { ++praised; }});
        results = bus.Subscribe<StartShowingRoundResultsSignal>([this] { ++resultsShown; });
    }

    void Render() {
        LayoutCanvases(root, Screen);
        router.EndFrame();
    }
    void Frame() {
        clock.Tick(1.0 / 60);
        Render();
    }
    void StartScratchGame() {
        game.StartGame("farm", GameType::ScratchPictureDrawing);
        Render();
    }
    // Router coordinates (top-left origin) of mask texel (x, y), y counted from the bottom.
    Vec2 OverTexel(int x, int y) const {
        const Rect r = ScreenRectOf(screen.picture->RequireComponent<RectTransform>(), *CanvasOf(*screen.picture));
        const auto& mask = *screen.scratch->MaskTexture();
        return {r.x + (x + 0.5f) * r.w / mask.Width(), r.y + r.h - (y + 0.5f) * r.h / mask.Height()};
    }
    void Lift(Vec2 at) {
        router.PointerUp(1, at);
        Frame();
    }
    // One stroke over every texel centre of the first `columns` columns, a move a frame.
    void Rub(int columns) {
        const auto& mask = *screen.scratch->MaskTexture();
        router.PointerDown(1, OverTexel(0, 0));
        Frame();
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < mask.Height(); ++y) {
                router.PointerMove(1, OverTexel(x, y));
                Frame();
            }
    }
    int Revealed() const {
        int n = 0;
        const auto& px = screen.scratch->MaskTexture()->Pixels();
        for (size_t i = 0; i < px.size(); i += 4) n += px[i] == 255 ? 1 : 0;
        return n;
    }

    FrameScheduler clock;
    testing::DeclaredSignalBus bus;
    Random random{3};
    ScratchRoundModel round{bus, random, clock};
    Elements elements;
    Sets sets;
    Rounds rounds{round};
    GameModel game{elements, sets, bus, rounds, clock};
    std::shared_ptr<FakeAssetStore<Sprite>> store = std::make_shared<FakeAssetStore<Sprite>>(clock);
    KeyedAssetLoader<Sprite> loader{store};
    Tweener tweener{clock};
    BackButtonEditorProvider backKey;
    BackButtonService backButtons{backKey};  // outlives the screen's handlers
    Node root;
    InputRouter router{root};
    ScratchInputAnyService input{router, clock};
    Node* canvasNode = nullptr;
    ScratchScreen screen;
    int resultsShown = 0;
    int praised = 0;
    Subscription results;
};

// The menu's tap that opens the game lifts over the picture once it has come.
TEST_F(ScratchScreenTest, TheTapThatOpenedTheGameIsNoScratch) {
    store->Add("cat", testing::MakePicture(1000, 700, "cat"));
    const Vec2 middle = Screen * 0.5f;
    router.PointerDown(1, middle);
    StartScratchGame();
    Frame();  // the picture arrives
    ASSERT_TRUE(screen.image->enabled);
    router.PointerMove(1, middle + Vec2{30, 0});
    Frame();
    Lift(middle + Vec2{30, 0});
    Frame();
    EXPECT_EQ(Revealed(), 0);
    EXPECT_EQ(screen.hint->CurrentState(), "Idle") << "no fill check before the child touched the picture";
    router.PointerDown(1, middle);
    Frame();
    Lift(middle);
    EXPECT_EQ(screen.hint->CurrentState(), "Blink") << "a real touch is checked";
}

TEST_F(ScratchScreenTest, RubbingThePictureFreeRevealsItAndFinishesTheRound) {
    store->Add("cat", testing::MakePicture(1000, 700, "cat"));
    StartScratchGame();
    EXPECT_FALSE(screen.image->enabled);  // hidden while it loads
    EXPECT_EQ(store->LoadCount("cat"), 1);

    Frame();  // the picture arrives
    ASSERT_TRUE(screen.image->enabled);
    ASSERT_NE(screen.image->sprite, nullptr);
    EXPECT_EQ(screen.image->sprite->name, "cat");
    const Rect area = screen.pictureArea->RequireComponent<RectTransform>().rect;
    const Rect picture = screen.picture->RequireComponent<RectTransform>().rect;
    EXPECT_FLOAT_EQ(picture.h, area.h);
    EXPECT_NEAR(picture.w, area.h * 1000 / 700, 0.01);
    ASSERT_NE(screen.scratch->MaskTexture(), nullptr);
    EXPECT_EQ(Revealed(), 0);

    // A lift with little uncovered plays the hint and the game goes on.
    router.PointerDown(1, OverTexel(10, 10));
    Frame();
    router.PointerMove(1, OverTexel(11, 10));
    Frame();
    Lift(OverTexel(11, 10));
    EXPECT_EQ(screen.hint->CurrentState(), "Blink");
    EXPECT_EQ(resultsShown, 0);
    EXPECT_EQ(praised, 0);
    clock.Advance(1.0);
    EXPECT_EQ(screen.hint->CurrentState(), "Idle");
    EXPECT_EQ(screen.frame->LocalScale(), (Vec2{1, 1}));

    // All but the right edge: over 90 %, and the rest is shown by the reveal, not by the brush.
    const int total = screen.scratch->MaskTexture()->Width() * screen.scratch->MaskTexture()->Height();
    Rub(45);
    EXPECT_EQ(resultsShown, 0);  // only a lift checks
    EXPECT_LT(Revealed(), total);
    Lift(OverTexel(20, 20));
    EXPECT_EQ(resultsShown, 1);
    EXPECT_EQ(praised, 1) << "the child hears the praise with the reveal";
    EXPECT_EQ(Revealed(), total);

    // The round's timetable brings the next picture, covered afresh.
    clock.Advance(ScratchRoundModel::RoundFinishedAfterSeconds);
    Render();
    EXPECT_EQ(store->LoadCount("cat"), 2);
    EXPECT_FALSE(screen.image->enabled);  // the finished picture goes while the next one loads
    Frame();
    EXPECT_TRUE(screen.image->enabled);
    EXPECT_EQ(Revealed(), 0);
}

// The large picture is drawn where there is one; its finer mask gets a larger brush, so the same
// stroke uncovers the same share of the picture as on the usual size.
TEST_F(ScratchScreenTest, AnElementsLargePictureIsScratchedLikeTheUsualOne) {
    store->Add("cat", testing::MakePicture(320, 320, "cat"));
    store->Add("cow", testing::MakePicture(320, 320, "cow"));
    store->Add("cow_large", testing::MakePicture(640, 640, "cow_large"));
    double share[2] = {};
    const char* sets[2] = {"farm", "barn"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sets[i]);
        game.StartGame(sets[i], GameType::ScratchPictureDrawing);
        Render();
        Frame();
        ASSERT_NE(screen.scratch->MaskTexture(), nullptr);
        const Rect r = ScreenRectOf(screen.picture->RequireComponent<RectTransform>(), *CanvasOf(*screen.picture));
        const Vec2 middle{r.x + r.w / 2, r.y + r.h / 2};
        router.PointerDown(1, middle);
        Frame();
        router.PointerMove(1, middle + Vec2{4, 0});
        Frame();
        const auto& mask = *screen.scratch->MaskTexture();
        share[i] = static_cast<double>(Revealed()) / (mask.Width() * mask.Height());
        Lift(middle + Vec2{4, 0});
        game.StopGame();
    }
    EXPECT_EQ(screen.image->sprite->name, "cow_large");
    EXPECT_EQ(store->LoadCount("cow"), 0) << "the usual size is not loaded as well";
    ASSERT_GT(share[0], 0);
    EXPECT_NEAR(share[1], share[0], 0.35 * share[0]);
}

TEST_F(ScratchScreenTest, AMissingPictureIsLoggedAndNothingElseHappens) {
    LogCapture log;
    StartScratchGame();
    Frame();
    EXPECT_TRUE(log.ContainsSubstring("'cat'"));
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(screen.image->enabled);
    EXPECT_EQ(screen.scratch->MaskTexture(), nullptr);
    router.PointerDown(1, {640, 400});
    Frame();
    router.PointerMove(1, {650, 400});
    Frame();
    Lift({650, 400});
    EXPECT_EQ(resultsShown, 0);
    EXPECT_FALSE(log.ContainsSubstring("Check filling failed"));
}

TEST_F(ScratchScreenTest, StoppingTheGameEndsTheRunWithItsMessage) {
    store->Add("cat", testing::MakePicture(1000, 700));
    StartScratchGame();
    Frame();
    router.PointerDown(1, OverTexel(5, 5));
    Frame();
    router.PointerMove(1, OverTexel(6, 5));
    Frame();
    LogCapture log;
    game.StopGame();
    EXPECT_TRUE(log.Contains("back button pressed"));
    const int revealed = Revealed();
    router.PointerMove(1, OverTexel(30, 20));
    Frame();
    Lift(OverTexel(30, 20));
    EXPECT_EQ(Revealed(), revealed);
    EXPECT_EQ(screen.hint->CurrentState(), "Idle");
    EXPECT_EQ(resultsShown, 0);
}

TEST_F(ScratchScreenTest, TheCanvasFollowsTheGameEventsType) {
    struct Step {
        const char* name;
        void (*act)(GameModel&);
        bool shown;
    };
    const Step steps[] = {
        {"a scratch game starts", [](GameModel& g) { g.StartGame("farm", GameType::ScratchPictureDrawing); }, true},
        {"its stop takes the canvas away, or it would cover the menu", [](GameModel& g) { g.StopGame(); }, false},
        {"another game starts", [](GameModel& g) { g.StartGame("farm", GameType::Feed); }, false},
        {"and stops", [](GameModel& g) { g.StopGame(); }, false},
        {"scratch again", [](GameModel& g) { g.StartGame("farm", GameType::ScratchPictureDrawing); }, true},
    };
    EXPECT_FALSE(canvasNode->ActiveSelf());  // hidden until a game says otherwise
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(game);
        EXPECT_EQ(canvasNode->ActiveSelf(), s.shown);
    }
}

TEST_F(ScratchScreenTest, ADestroyedScreenIsNeverCalledBack) {
    store->Add("cat", testing::MakePicture(1000, 700));
    StartScratchGame();
    Frame();
    router.PointerDown(1, {640, 400});
    Frame();
    canvasNode->DetachFromParent().reset();
    for (int i = 0; i < 3; ++i) {
        router.PointerMove(1, {650.0f + 10 * i, 400});
        Frame();
    }
    Lift({680, 400});
    round.NotifyRoundFinished.Execute();  // the round model lives on; its next round has no screen
    clock.Advance(ScratchRoundModel::RoundFinishedAfterSeconds + 1);
    EXPECT_EQ(resultsShown, 1);
}

TEST_F(ScratchScreenTest, TheScreenKeepsMarginsAndRoomForControls) {
    game.StartGame("farm", GameType::ScratchPictureDrawing);
    Render();
    ASSERT_NE(canvasNode->Find("ScratchScreen/Controls"), nullptr);
    const Rect area =
        ScreenRectOf(screen.pictureArea->RequireComponent<RectTransform>(), *CanvasOf(*screen.pictureArea));
    EXPECT_GE(area.x, 0.08f * Screen.x);
    EXPECT_GE(area.y, 0.08f * Screen.y);
    EXPECT_LE(area.x + area.w, 0.92f * Screen.x);
    EXPECT_LE(area.y + area.h, 0.92f * Screen.y);
}

// On a tall picture the exit hint reaches over the cover's top edge: it is drawn after the cover,
// never under it, and so are the win's balloons.
TEST_F(ScratchScreenTest, TheExitHintAndTheWinAreDrawnOverTheCover) {
    GameExitControls& exit = BuildGameExitControls(*screen.controls, {clock, tweener}, [this] { game.StopGame(); });
    Node& balloonNode = screen.effects->CreateChild("Balloon");
    UiRect(balloonNode);
    auto& balloon = balloonNode.AddComponent<Image>();
    balloon.sprite = testing::MakePicture(8, 8, "balloon");
    store->Add("cat", testing::MakePicture(600, 600, "cat"));
    StartScratchGame();
    Frame();
    ASSERT_TRUE(screen.image->enabled);
    exit.StopButton().Click();  // shows the hint
    const std::vector<DrawItem> items = BuildDrawList(root, Screen);
    auto indexOf = [&](const Component* c) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].component == c) return static_cast<long>(i);
        return -1L;
    };
    const long cover = indexOf(screen.scratch);
    ASSERT_GE(cover, 0);
    EXPECT_GT(indexOf(&exit.Hint()), cover);
    EXPECT_GT(indexOf(&balloon), cover);
}

// The home button the app puts in the controls, over a square picture as the shipped ones are.
TEST_F(ScratchScreenTest, ThePictureLiesOnScreenAndClearOfTheHomeButton) {
    GameExitControls& exit = BuildGameExitControls(*screen.controls, {clock, tweener}, [this] { game.StopGame(); });
    store->Add("cat", testing::MakePicture(600, 600, "cat"));
    for (Vec2 window : testing::ChildWindowSizes) {
        SCOPED_TRACE(fmt::format("{}x{}", window.x, window.y));
        router.SetScreenSize(window);
        LayoutCanvases(root, window);
        game.StartGame("farm", GameType::ScratchPictureDrawing);
        LayoutCanvases(root, window);
        clock.Tick(1.0 / 60);  // the picture arrives and takes the area's height
        LayoutCanvases(root, window);
        ASSERT_TRUE(screen.image->enabled);
        const Rect picture = testing::OnScreen(*screen.picture);
        const Rect home = testing::OnScreen(exit.StopButtonNode());
        EXPECT_FALSE(testing::Overlap(picture, home)) << "the picture's corner " << picture.x << "," << picture.y;
        EXPECT_TRUE(testing::Inside(picture, window)) << picture.x << "," << picture.y << " " << picture.w;
        EXPECT_TRUE(testing::Inside(home, window));
        game.StopGame();
    }
}

// A picture that never loads leaves the round waiting, never the child: both ways out still leave.
// The back key comes, as in the app, through a break-game button on the back-button stack.
TEST_F(ScratchScreenTest, AGameWhosePictureNeverLoadsCanStillBeLeft) {
    GameExitControls& exit = BuildGameExitControls(*screen.controls, {clock, tweener}, [this] { game.StopGame(); });
    screen.controls->AddComponent<BreakGameButton>().Init(game, backButtons, bus, exit.BackKeyButton());
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "the back key" : "three taps on home");
        StartScratchGame();
        for (int i = 0; i < 120; ++i) Frame();
        ASSERT_FALSE(screen.image->enabled);
        ASSERT_TRUE(game.IsRunning().Value());
        if (byBackKey) {
            backKey.Click();
        } else {
            const Vec2 at = testing::OnScreen(exit.StopButtonNode()).Center();
            for (int tap = 0; tap < 3; ++tap) {
                router.PointerDown(1, at);
                Frame();
                Lift(at);
            }
            for (int i = 0; i < 120; ++i) Frame();
        }
        EXPECT_FALSE(game.IsRunning().Value());
        EXPECT_FALSE(canvasNode->ActiveSelf());
    }
}

TEST(RectTransformResizerTest, ThePictureTakesTheAreasHeightAndItsOwnProportions) {
    Node root;
    root.AddComponent<Canvas>().referenceResolution = {1280, 800};
    root.AddComponent<RectTransform>();
    Node& area = root.CreateChild("Area");
    area.AddComponent<RectTransform>().StretchToParent();
    Node& picture = area.CreateChild("Picture");
    auto& rt = picture.AddComponent<RectTransform>();
    picture.AddComponent<AspectRatioFitter>();
    auto& resizer = picture.AddComponent<RectTransformResizer>();
    resizer.Init(area);
    LayoutCanvases(root, {1280, 800});

    resizer.Resize(1000, 500);
    EXPECT_FLOAT_EQ(rt.rect.h, 800);  // at once, before the next layout
    LayoutCanvases(root, {1280, 800});
    EXPECT_FLOAT_EQ(rt.rect.h, 800);
    EXPECT_FLOAT_EQ(rt.rect.w, 1600);
    EXPECT_EQ(rt.anchorMin, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(rt.anchorMax, (Vec2{0.5f, 0.5f}));
}

}  // namespace
}  // namespace td
