// The whole game in this process, headless, touched and keyed through the platform's own event
// queue as a child and a parent would: what a run leaves behind and how its ways out behave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "content/ElementSets.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/scene/DrawList.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// One run of the game on a data directory of its own; destroying it is the app's teardown.
class RunningGame {
public:
    explicit RunningGame(const fs::path& dataDir) : _host(Options(dataDir)) {
        std::string error;
        if (!_host.Start(std::string(TD_ASSETS_DIR) + "/fonts", error)) throw std::runtime_error(error);
        app = std::make_unique<GameApp>(_host, TD_ASSETS_DIR);
        app->BuildScene();
        app->OnScreenSize(_host.ScreenSize());
        Run(1.0);
    }

    EngineHost& Host() { return _host; }
    void Run(double seconds) {
        for (double t = 0; t < seconds && _host.Frame(); t += 1.0 / 60) {
        }
    }
    // Down, a few frames, up: a child's tap on the node's middle.
    void Tap(Node* node) {
        ASSERT_NE(node, nullptr);
        const Rect r = ScreenRectOf(node->RequireComponent<RectTransform>(), *CanvasOf(*node));
        _host.InjectTouch(EngineHost::TouchKind::Down, r.Center(), 0);
        Run(0.1);
        _host.InjectTouch(EngineHost::TouchKind::Up, r.Center(), 0);
        Run(0.5);
    }
    void Back() {
        _host.InjectBackKey();
        Run(0.5);
    }
    // What the screen shows now, through a screenshot file as a parent's check would see it.
    ImageData Shot(const fs::path& file) {
        ImageData image;
        if (!_host.Screenshot(file.string())) return image;
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        if (!DecodeImage(bytes, image, error)) ADD_FAILURE() << error;
        return image;
    }

    std::unique_ptr<GameApp> app;

private:
    static AppOptions Options(const fs::path& dataDir) {
        AppOptions o;
        o.headless = true;
        o.width = 960;
        o.height = 600;
        o.dataDir = dataDir.string();
        return o;
    }

    EngineHost _host;
};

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

// What the voice was asked to say, in order, from the speech service's trace.
std::vector<std::string> Utterances(const LogCapture& log) {
    std::vector<std::string> said;
    for (const std::string& line : log.Lines())
        if (line.starts_with("Speech: say '")) said.push_back(line);
    return said;
}

TEST_F(GameAppTest, EveryGameSaysItsTaskFirstAndOnceAsItsRoundStarts) {
    struct Case {
        GameType kind;
        const char* choice;  // empty: the kind's first
        const char* task;
    };
    const Case cases[] = {
        {GameType::Shadows, "element_set_1", "Find each animal's shadow!"},
        {GameType::Shadows, "element_set_4", "Find each shadow!"},
        {GameType::Halves, "", "Match the halves!"},
        {GameType::Feed, "", "Who eats what?"},
        {GameType::Houses, "", "Who lives where?"},
        {GameType::ScratchPictureDrawing, "", "Rub the picture!"},
        {GameType::Maze, "Maze.Water.Rect", "Help the fish find the treasure!"},
        {GameType::Maze, "Maze.Forest.Circle", "Find the way to the treasure!"},
        {GameType::Memory, "", "Find the pairs!"},
        {GameType::Popit, "", "Pop the bubbles!"},
        {GameType::NumbersLearning, "", "Count the boxes!"},  // its card starts it: no choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        RunningGame game(dataDir);
        game.app->Scope().localization.SetCurrentLanguage("en");
        LogCapture log;
        game.Tap(game.app->MenuKindButton(c.kind));
        const std::string choice = *c.choice ? c.choice : game.app->DefaultSet(c.kind);
        if (!choice.empty()) game.Tap(game.app->MenuChoice(c.kind, choice));
        ASSERT_TRUE(game.app->ModuleOf(c.kind)->IsActive().Value());
        game.Run(3.0);  // past a board's late round title

        const std::vector<std::string> said = Utterances(log);
        const std::string task = fmt::format("Speech: say '{}' (clip)", c.task);
        ASSERT_FALSE(said.empty()) << "nothing said";
        EXPECT_EQ(said.front(), task) << "the task comes first, from the clip bank";
        EXPECT_EQ(std::count(said.begin(), said.end(), task), 1);
    }
}

TEST_F(GameAppTest, TheVoiceSwitchSilencesTheTask) {
    for (bool voice : {true, false}) {
        SCOPED_TRACE(voice ? "voice on" : "voice off");
        RunningGame game(dataDir);
        auto& settings = game.app->Audio().Settings();
        settings.MusicOn.Set(false);
        settings.SfxOn.Set(false);
        settings.SpeechOn.Set(voice);
        game.Tap(game.app->MenuKindButton(GameType::Halves));
        game.Tap(game.app->MenuChoice(GameType::Halves, game.app->DefaultSet(GameType::Halves)));
        ASSERT_TRUE(game.app->ModuleOf(GameType::Halves)->IsActive().Value());

        // The task is playing now, and nothing else is.
        AudioMixer& mixer = game.app->Audio().Mixer();
        std::vector<float> mix(static_cast<size_t>(mixer.Format().sampleRate / 5 * mixer.Format().channels));
        mixer.MixFloat(mix.data(), mixer.Format().sampleRate / 5);
        float peak = 0;
        for (float sample : mix) peak = std::max(peak, std::abs(sample));
        if (voice) EXPECT_GT(peak, 0.01f);
        else EXPECT_EQ(peak, 0.0f);
    }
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

// The scratch picture's reveal is celebrated where the child sees it: balloons rise through the
// band around the picture, which shows only the plain background until then.
TEST_F(GameAppTest, TheScratchWinDrawsItsBalloonsOnTheScratchScreen) {
    RunningGame game(dataDir);
    AppScope& scope = game.app->Scope();
    scope.gameModel.StartGame(ElementSets::Farm, GameType::ScratchPictureDrawing);
    game.Run(1.5);
    const ImageData before = game.Shot(dataDir / "before.png");
    scope.scratchRoundModel.NotifyRoundFinished.Execute();  // what the full reveal does
    game.Run(1.5);
    const ImageData after = game.Shot(dataDir / "after.png");
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);

    // The left, right and bottom margins (the picture lies inside 10 % of each edge).
    int changed = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            const bool margin = x < before.width / 12 || x >= before.width * 11 / 12 || y >= before.height * 11 / 12;
            if (!margin) continue;
            const size_t i = (static_cast<size_t>(y) * before.width + x) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(before.rgba[i + c] - after.rgba[i + c]);
            if (d > 60) ++changed;
        }
    EXPECT_GT(changed, 400) << "no balloons to be seen around the picture";
}

}  // namespace
}  // namespace td
