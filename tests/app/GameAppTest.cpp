// The whole game in this process, headless, touched and keyed through the platform's own event
// queue as a child and a parent would: what a run leaves behind and how its ways out behave.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/GameApp.h"
#include "engine/core/Preferences.h"
#include "engine/scene/DrawList.h"
#include "tests/app/RunningGame.h"

namespace td {
namespace {

namespace fs = std::filesystem;

class GameAppTest : public ::testing::Test {
protected:
    GameAppTest() : dataDir(fs::path(::testing::TempDir()) / ("td-app-" + std::string(Name()))) {
        fs::remove_all(dataDir);
    }
    ~GameAppTest() override { fs::remove_all(dataDir); }
    static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    int Stored(const char* key) const { return FilePreferences((dataDir / "preferences.txt").string()).GetInt(key, -1); }

    fs::path dataDir;
};

TEST_F(GameAppTest, ClosingTheAppDuringPopItKeepsTheParentsMusicSwitch) {
    for (bool parentsMusic : {true, false}) {
        SCOPED_TRACE(parentsMusic ? "music on" : "music off");
        {
            RunningGame game(dataDir);
            game.app->Audio().Settings().MusicOn.Set(parentsMusic);
            game.Tap(game.app->MenuKindButton(GameType::Popit));
            game.Tap(game.app->MenuChoice(GameType::Popit, "Popit.rect"));
            ASSERT_TRUE(game.app->ModuleOf(GameType::Popit)->IsActive().Value());
        }  // closed while pop-it plays (the window's close, SIGTERM and a quit all tear down so)
        EXPECT_EQ(Stored("settings.musicEnabled"), parentsMusic ? 1 : 0);
    }
}

TEST_F(GameAppTest, ASwitchIsKeptWhenTheAppIsKilledRightAfter) {
    RunningGame game(dataDir);
    game.app->Audio().Settings().SpeechOn.Set(false);
    // No teardown: what is on disk now is all a kill leaves.
    EXPECT_EQ(Stored("settings.speechEnabled"), 0);
    game.app->Audio().Settings().SpeechOn.Set(true);
    EXPECT_EQ(Stored("settings.speechEnabled"), 1);
}

TEST_F(GameAppTest, TheBackKeyLeavesAFullScreenGameToItsMenuAndNeverQuits) {
    struct Case {
        const char* name;
        GameType kind;
        std::function<void(RunningGame&)> open;
    };
    const Case cases[] = {
        {"pop-it", GameType::Popit, [](RunningGame& g) { g.Tap(g.app->MenuChoice(GameType::Popit, "Popit.rect")); }},
        {"memory", GameType::Memory,
         [](RunningGame& g) { g.Tap(g.app->MenuChoice(GameType::Memory, g.app->DefaultSet(GameType::Memory))); }},
        {"maze", GameType::Maze, [](RunningGame& g) { g.Tap(g.app->MenuChoice(GameType::Maze, "Maze.Water.Rect")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningGame game(dataDir);
        game.Tap(game.app->MenuKindButton(c.kind));
        c.open(game);
        game.Run(12);  // past a board's ride-in and preview: in play
        auto active = [&] { return game.app->ModuleOf(c.kind)->IsActive().Value(); };
        ASSERT_TRUE(active());
        game.Back();
        EXPECT_FALSE(active()) << "the first press leaves the game";
        EXPECT_EQ(game.app->MenuKind(), c.kind) << "to the screen it was started from";
        EXPECT_FALSE(game.Host().IsQuitting());
        game.Back();
        EXPECT_FALSE(game.Host().IsQuitting()) << "the second goes up the menu";
        EXPECT_EQ(game.app->MenuKind(), std::nullopt);
    }
}

TEST_F(GameAppTest, ThreeTapsOnTheHomeButtonLeaveAGameWhileAThumbRestsOnTheGlass) {
    RunningGame game(dataDir);
    game.Tap(game.app->MenuKindButton(GameType::Shadows));
    game.Tap(game.app->MenuChoice(GameType::Shadows, "element_set_1"));
    game.Run(3);
    ASSERT_TRUE(game.app->Scope().gameModel.IsRunning().Value());
    game.Host().InjectTouch(EngineHost::TouchKind::Down, {8, 300}, 0);
    game.Run(0.2);
    Node* home = game.app->ModuleOf(GameType::Shadows)->ExitButton(GameType::Shadows);
    ASSERT_NE(home, nullptr);
    const Vec2 at = ScreenRectOf(home->RequireComponent<RectTransform>(), *CanvasOf(*home)).Center();
    for (int i = 0; i < 3; ++i) {  // quick taps, as a child makes them
        game.Host().InjectTouch(EngineHost::TouchKind::Down, at, 1);
        game.Run(0.05);
        game.Host().InjectTouch(EngineHost::TouchKind::Up, at, 1);
        game.Run(0.15);
    }
    EXPECT_FALSE(game.app->Scope().gameModel.IsRunning().Value());
    game.Host().InjectTouch(EngineHost::TouchKind::Up, {8, 300}, 0);
}

}  // namespace
}  // namespace td
