// The idle hand in every game, in the whole app: it comes after the idle time on a move the child
// can make, goes with the first touch, changes nothing itself, and stays away under a popup or a win.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/GameApp.h"
#include "games/maze/MazeModule.h"
#include "games/memory/MemoryModule.h"
#include "games/numbers/NumbersModule.h"
#include "games/popit/PopitModule.h"
#include "games/puzzle/PuzzleModule.h"
#include "games/scratch/ScratchModule.h"
#include "tests/app/RunningGame.h"

namespace td {
namespace {

namespace fs = std::filesystem;
constexpr double Frame = RunningGame::Frame;

// The game with the idle hand's view for checks, and a finger that can do what the hand shows.
class HintedGame : public RunningGame {
public:
    using RunningGame::RunningGame;

    // Runs until the hand shows (true) or `seconds` pass.
    bool RunUntilHint(double seconds) {
        for (double t = 0; t < seconds && !Hand().Visible(); t += Frame) Host().Frame();
        return Hand().Visible();
    }
    // The same presses, moves and lifts as the gesture, frame by frame.
    void Replay(const HintGesture& gesture) {
        bool down = false;
        for (double t = 0; t <= gesture.Seconds() + Frame; t += Frame) {
            const bool pressed = gesture.PressedAt(t);
            const Vec2 at = gesture.At(t);
            if (pressed != down) Host().InjectTouch(pressed ? EngineHost::TouchKind::Down : EngineHost::TouchKind::Up, at, 0);
            else if (pressed) Host().InjectTouch(EngineHost::TouchKind::Move, at, 0);
            down = pressed;
            Host().Frame();
        }
        if (down) Host().InjectTouch(EngineHost::TouchKind::Up, gesture.steps.back().at, 0);
    }
    const HintHand& Hand() const { return app->IdleHints()->Hand(); }
};

template <class M>
const M& Room(HintedGame& g, GameType type) {
    return dynamic_cast<const M&>(*g.app->ModuleOf(type));
}

std::string PuzzleState(HintedGame& g, GameType type) {
    const auto& room = Room<PuzzleModule>(g, type);
    std::string s = fmt::format("{}|", static_cast<const void*>(room.Models().roundModel.CurrentMainElement().get()));
    for (auto& zone : room.Screen().zones) s += ToString(zone.model->Mode.Value());
    const Vec2 at = room.Screen().draggable->WorldPosition();
    return s + fmt::format("|{:.1f},{:.1f}", at.x, at.y);
}

struct Game {
    const char* name;
    GameType type;
    std::function<void(HintedGame&)> open;
    // What a move changes: the same before and after the hand, different once a finger makes it.
    std::function<std::string(HintedGame&)> state;
};

std::vector<Game> Games() {
    auto choose = [](GameType type, std::string choice = {}) {
        return [type, choice](HintedGame& g) {
            g.Tap(g.app->MenuKindButton(type));
            if (g.app->MenuKind() == type) g.Tap(g.app->MenuChoice(type, choice.empty() ? g.app->DefaultSet(type) : choice));
        };
    };
    auto puzzle = [](GameType type) { return [type](HintedGame& g) { return PuzzleState(g, type); }; };
    return {
        {"shadows", GameType::Shadows, choose(GameType::Shadows), puzzle(GameType::Shadows)},
        {"halves", GameType::Halves, choose(GameType::Halves), puzzle(GameType::Halves)},
        {"feed", GameType::Feed, choose(GameType::Feed), puzzle(GameType::Feed)},
        {"houses", GameType::Houses, choose(GameType::Houses), puzzle(GameType::Houses)},
        {"scratch", GameType::ScratchPictureDrawing, choose(GameType::ScratchPictureDrawing),
         [](HintedGame& g) {
             const auto& mask = Room<ScratchModule>(g, GameType::ScratchPictureDrawing).Screen().scratch->MaskTexture();
             if (!mask) return std::string("no mask");
             long sum = 0;
             for (auto v : mask->Pixels()) sum += v;
             return std::to_string(sum);
         }},
        {"maze", GameType::Maze, choose(GameType::Maze, "Maze.Water.Rect"),
         [](HintedGame& g) {
             const Vec2 at = Room<MazeModule>(g, GameType::Maze).Screen().PlayerNode()->WorldPosition();
             return fmt::format("{:.2f},{:.2f}", at.x, at.y);
         }},
        {"memory", GameType::Memory, choose(GameType::Memory),
         [](HintedGame& g) {
             std::string s;
             for (auto& card : Room<MemoryModule>(g, GameType::Memory).Game().CurrentRound().Value()->Cards())
                 s += card->IsOpened.Value() ? (card->IsFound.Value() ? 'F' : 'O') : '-';
             return s;
         }},
        {"numbers", GameType::NumbersLearning, choose(GameType::NumbersLearning),
         [](HintedGame& g) {
             std::string s;
             for (auto& box : Room<NumbersModule>(g, GameType::NumbersLearning).Screen().Boxes())
                 s += std::to_string(static_cast<int>(box->CurrentState().Value()));
             return s;
         }},
        {"pop-it", GameType::Popit, choose(GameType::Popit, "Popit.rect"),
         [](HintedGame& g) {
             const auto& screen = Room<PopitModule>(g, GameType::Popit).Screen();
             std::string s;
             for (size_t i = 0; i < screen.BubbleCount(); ++i) s += screen.IsBubblePushable(i) ? 'o' : '.';
             return s;
         }},
    };
}

class IdleHintAppTest : public ::testing::Test {
protected:
    IdleHintAppTest() : dataDir(fs::path(::testing::TempDir()) / ("td-hint-" + std::string(Name()))) { fs::remove_all(dataDir); }
    ~IdleHintAppTest() override { fs::remove_all(dataDir); }
    static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    fs::path dataDir;
};

TEST_F(IdleHintAppTest, EachGameShowsAMoveAfterTheIdleTimeWhichATouchHidesAndAFingerCanMake) {
    const Vec2 aside{6, 590};  // the screen's bottom-left corner: nothing of any game lies there
    for (const Game& game : Games()) {
        SCOPED_TRACE(game.name);
        HintedGame g(dataDir);
        game.open(g);
        ASSERT_TRUE(g.app->ModuleOf(game.type)->IsActive().Value());
        ASSERT_TRUE(g.RunUntilHint(30)) << "a still child gets a hint once the board is ready";

        // Timed from a touch: none before the idle time, one soon after.
        g.TapAt(aside);
        EXPECT_FALSE(g.Hand().Visible()) << "the touch hid it";
        g.Run(5.2);
        EXPECT_FALSE(g.Hand().Visible()) << "too early";
        ASSERT_TRUE(g.RunUntilHint(1.5)) << "about 6 s after the last touch";

        // The hand only shows: a whole hint leaves the game as it was.
        const HintGesture shown = g.Hand().Gesture();
        const std::string before = game.state(g);
        g.Run(shown.Seconds() + 0.5);
        EXPECT_EQ(game.state(g), before) << "the hand played the move itself";
        EXPECT_FALSE(g.Hand().Visible());

        // A finger landing while the hand shows: gone by the next frame, before it is drawn again.
        ASSERT_TRUE(g.RunUntilHint(12)) << "it comes again while the child stays still";
        g.Host().InjectTouch(EngineHost::TouchKind::Down, aside, 0);
        g.Run(2 * Frame);
        EXPECT_FALSE(g.Hand().Visible());
        g.Host().InjectTouch(EngineHost::TouchKind::Up, aside, 0);

        // What it showed is a move the game takes.
        g.Replay(shown);
        g.Run(1.0);
        EXPECT_NE(game.state(g), before) << "a finger doing what the hand showed changed nothing";
    }
}

TEST_F(IdleHintAppTest, NoHintWhileTheGateCoversTheGame) {
    HintedGame g(dataDir);
    g.Tap(g.app->MenuKindButton(GameType::Shadows));
    g.Tap(g.app->MenuChoice(GameType::Shadows, "element_set_1"));
    ASSERT_TRUE(g.RunUntilHint(30));
    auto answer = g.app->Gate().Show(true).Subscribe([](bool) {});
    g.Run(0.5);
    EXPECT_FALSE(g.Hand().Visible()) << "the gate came up over the hint";
    EXPECT_FALSE(g.RunUntilHint(20)) << "a hand over the gate would point at what the child cannot reach";
}

TEST_F(IdleHintAppTest, NoHintDuringTheWinAndTheNextRoundWaitsItsOwnIdleTime) {
    HintedGame g(dataDir);
    g.Tap(g.app->MenuKindButton(GameType::Shadows));
    g.Tap(g.app->MenuChoice(GameType::Shadows, "element_set_1"));
    const auto& room = Room<PuzzleModule>(g, GameType::Shadows);
    // Solve the round by doing what each hint shows.
    const auto* win = room.Screen().winDemonstrator;
    for (int drop = 0; drop < 8 && !win->Celebrating(); ++drop) {
        ASSERT_TRUE(g.RunUntilHint(30));
        g.Replay(g.Hand().Gesture());
    }
    ASSERT_TRUE(win->Celebrating()) << "the hints alone win a round";
    // From the winning drop: first no move (the balloons), then the new board, then its idle time.
    const double won = g.Host().Scheduler().Now();
    std::optional<double> boardReady;
    while (!g.Hand().Visible() && g.Host().Scheduler().Now() < won + 30) {
        const bool move = room.IdleHint(g.Host().ScreenSize()).has_value();
        if (!move) boardReady.reset();
        else if (!boardReady) boardReady = g.Host().Scheduler().Now();
        g.Run(Frame);
    }
    ASSERT_TRUE(g.Hand().Visible()) << "the next round gets its hint";
    ASSERT_TRUE(boardReady);
    EXPECT_GT(*boardReady - won, WinEffect::LifetimeSeconds - 1.0) << "no hand over the balloons (the drop was lifted 0.8 s before)";
    EXPECT_GE(g.Host().Scheduler().Now() - *boardReady, 6 - 0.3) << "the new board waits the whole idle time";
}

}  // namespace
}  // namespace td
