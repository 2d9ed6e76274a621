/*
 * Exercises MazeGame from StartNewRound through level choice, publication, chaining and exit. A
 * start picks a level from the given range, has the factory make a round for it, and publishes
 * through IsActive, Theme, CurrentRound and the signal bus. Finishing the results makes the game
 * start another maze with the same arguments, while an interruption ends the game. Most tests use
 * MazeGameRig with its seeded random; those about the choice itself build a game with their own
 * random source. Several record callbacks in a list, because the order of publication is part of
 * what is checked.
 */
#include "games/maze/MazeGame.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameSignals.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "tests/games/maze/MazeTestSupport.h"

namespace td::testing {
namespace {

// Hands out keys from a list, then 0.5.
class ScriptedRandom final : public IRandom {
public:
    explicit ScriptedRandom(std::vector<double> keys) : _keys(std::move(keys)) {}
    double Value() override { return _next < _keys.size() ? _keys[_next++] : 0.5; }
    // The level choice draws its keys through Value, so Range only has to return something inside
    // its bounds.
    int Range(int minInclusive, int) override { return minInclusive; }

private:
    std::vector<double> _keys;
    size_t _next = 0;
};

// Round factory for tests that bring their own random source. Unlike the rig's factory it keeps no
// reference, so a round lives only while the game or the test holds it.
MazeRoundPtr MakeRound(std::string id) { return std::make_shared<MazeRound>(std::move(id)); }

TEST(MazeGameTest, ASingleLevelRangeAlwaysMakesThatLevelAndAnnouncesTheUnderwaterRectTitle) {
    MazeGameRig rig;
    std::vector<RoundTitle> titles;
    auto sub = rig.Bus.Subscribe<RoundStartedSignal>([&](const RoundStartedSignal& s) { titles.push_back(s.Title); });
    // No round is finished between the starts: each call replaces one still in LevelLoading, and
    // each must make a new round and announce it again.
    for (int i = 0; i < 20; ++i) rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 1);

    ASSERT_EQ(rig.Made.size(), 20u);
    for (const auto& round : rig.Made) EXPECT_EQ(round->Id(), "MazeLevel - Water Rect 1");
    EXPECT_EQ(titles, std::vector<RoundTitle>(20, RoundTitle::MazeUnderwaterRect));
}

TEST(MazeGameTest, EachThemeAndShapeHasItsAddressAndTitle) {
    struct Case {
        MazeTheme theme;
        MazeShape shape;
        const char* id;
        RoundTitle title;
    };
    const Case cases[] = {
        {MazeTheme::Water, MazeShape::Rect, "MazeLevel - Water Rect 2", RoundTitle::MazeUnderwaterRect},
        {MazeTheme::Water, MazeShape::Circle, "MazeLevel - Water Circle 2", RoundTitle::MazeUnderwaterCircle},
        {MazeTheme::Forest, MazeShape::Rect, "MazeLevel - Forest Rect 2", RoundTitle::MazeForestRect},
        {MazeTheme::Forest, MazeShape::Circle, "MazeLevel - Forest Circle 2", RoundTitle::MazeForestCircle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MazeGameRig rig;
        std::vector<RoundTitle> titles;
        auto sub =
            rig.Bus.Subscribe<RoundStartedSignal>([&](const RoundStartedSignal& s) { titles.push_back(s.Title); });
        // A range of 2..2 leaves a single level to pick, so the whole id can be compared whatever
        // the random source returns.
        rig.Game.StartNewRound(c.theme, c.shape, 2, 2);
        ASSERT_NE(rig.Current(), nullptr);
        EXPECT_EQ(rig.Current()->Id(), c.id);
        EXPECT_EQ(titles, std::vector<RoundTitle>{c.title});
        EXPECT_EQ(rig.Game.Theme().Value(), c.theme);
    }
}

TEST(MazeGameTest, EveryLevelOfTheRangeComesUpAboutEquallyOftenAndRepeatsAreAllowed) {
    DeclaredSignalBus bus;
    // The fixed seed makes the counts the same on each run, so the statistical bounds below can't
    // fail now and then by chance.
    Random random(12345);
    MazeGame game(MakeRound, bus, random);
    std::map<std::string, int> counts;
    std::string previous;
    int repeats = 0;
    constexpr int Runs = 5000;
    for (int i = 0; i < Runs; ++i) {
        game.StartNewRound(MazeTheme::Forest, MazeShape::Circle, 1, 5);
        const std::string id = game.CurrentRound().Value()->Id();
        ++counts[id];
        if (id == previous) ++repeats;
        previous = id;
    }
    // Checked before the loop, because counts[id] inserts a missing level with a count of zero and
    // would hide that it never came up.
    ASSERT_EQ(counts.size(), 5u);
    for (int level = 1; level <= 5; ++level) {
        const std::string id = fmt::format("MazeLevel - Forest Circle {}", level);
        SCOPED_TRACE(id);
        // Each level is expected 5000 / 5 = 1000 times with a standard deviation of about 28, so
        // the band of 850 to 1150 is wide for a fair pick but catches a clear bias.
        EXPECT_GT(counts[id], Runs / 5 - 150);
        EXPECT_LT(counts[id], Runs / 5 + 150);
    }
    // About 1000 repeats are expected and more than 500 are asked for; a pick that avoided the
    // previous level would give none.
    EXPECT_GT(repeats, Runs / 10);  // about a fifth of the picks repeat the previous maze
}

TEST(MazeGameTest, TheLevelWithTheLowestKeyIsChosenAndTiesGoToTheLowerNumber) {
    struct Case {
        std::vector<double> keys;
        int from;
        int to;
        const char* expected;
    };
    // Keys are handed out from the lowest level upwards, one for each. In the first case level 1
    // gets 0.7, levels 2 and 3 both get 0.2 and level 4 gets 0.9; the lowest key is shared, so
    // level 2 wins. In the last case levels 4, 5 and 6 get 1.0, 0.9 and 0.0, so 6 wins, which
    // shows that the search goes on to the end of the range.
    const Case cases[] = {
        {{0.7, 0.2, 0.2, 0.9}, 1, 4, "MazeLevel - Water Rect 2"},
        {{0.3, 0.3, 0.3}, 4, 6, "MazeLevel - Water Rect 4"},
        {{1.0, 0.9, 0.0}, 4, 6, "MazeLevel - Water Rect 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DeclaredSignalBus bus;
        ScriptedRandom random(c.keys);
        MazeGame game(MakeRound, bus, random);
        game.StartNewRound(MazeTheme::Water, MazeShape::Rect, c.from, c.to);
        EXPECT_EQ(game.CurrentRound().Value()->Id(), c.expected);
    }
}

TEST(MazeGameTest, StartNewRoundPublishesInTheDocumentedOrder) {
    MazeGameRig rig;
    std::vector<std::string> events;
    // Subscribing delivers the present value at once, which gives the first two entries before any
    // round is started. Theme is read inside the callback to prove that it is already set when
    // IsActive turns true.
    auto active = rig.Game.IsActive().Subscribe([&](bool a) {
        events.push_back(fmt::format("active {} theme {}", a, ToString(rig.Game.Theme().Value())));
    });
    auto current = rig.Game.CurrentRound().Subscribe([&](const MazeRoundPtr& r) {
        events.push_back(r ? fmt::format("current {} in {}", r->Id(), ToString(r->CurrentState().Value()))
                           : std::string("current empty"));
    });
    auto started = rig.Bus.Subscribe<RoundStartedSignal>([&] {
        events.push_back(fmt::format("title, current {}", rig.Current() ? rig.Current()->Id() : "empty"));
    });

    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Rect, 3, 3);

    // The round is published in LevelLoading, so the game sends Starting before it sets
    // CurrentRound. The title signal comes last, so that whoever hears it can already read the new
    // round.
    const std::vector<std::string> expected = {
        "active false theme None",
        "current empty",
        "active true theme Forest",
        "current MazeLevel - Forest Rect 3 in LevelLoading",
        "title, current MazeLevel - Forest Rect 3",
    };
    EXPECT_EQ(events, expected);
}

TEST(MazeGameTest, AfterResultsTheRoundIsUnpublishedThenTheNextMazeStartsBeforeTheOldRoundTerminates) {
    MazeGameRig rig;
    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Circle, 1, 3);
    MazeRoundPtr first = rig.Current();
    PlayUntilPlaying(*first);
    first->SendEvent(Event::FinishReached);

    std::vector<std::string> events;
    // Skip(1) drops the value delivered on subscribing, leaving only what ResultsFinished causes.
    auto states = first->CurrentState().AsObservable().Skip(1).Subscribe(
        [&](State s) { events.push_back(fmt::format("first {}", ToString(s))); });
    auto current = rig.Game.CurrentRound().AsObservable().Skip(1).Subscribe([&](const MazeRoundPtr& r) {
        events.push_back(r ? fmt::format("current #{} {}", r->Number(), ToString(r->CurrentState().Value()))
                           : fmt::format("current empty, first {}", ToString(first->CurrentState().Value())));
    });
    int titles = 0;
    auto started = rig.Bus.Subscribe<RoundStartedSignal>([&] { ++titles; });

    // This one call runs the whole handover, nested. The first round publishes Completed; inside
    // that callback the game empties CurrentRound, makes the second round and publishes it. Only
    // then does the test's own subscriber hear Completed, and the first round moves on to
    // Terminated after that.
    first->SendEvent(Event::ResultsFinished);

    ASSERT_EQ(rig.Made.size(), 2u);
    MazeRoundPtr second = rig.Made[1];
    // The game watched the round before this test did, so it reacts to Completed first.
    const std::vector<std::string> expected = {
        "current empty, first Completed",
        fmt::format("current #{} LevelLoading", second->Number()),
        "first Completed",
        "first Terminated",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rig.Current(), second);
    EXPECT_EQ(titles, 1);
    EXPECT_TRUE(rig.Game.IsActive().Value());
    EXPECT_TRUE(second->Id().starts_with("MazeLevel - Water Circle "));
}

TEST(MazeGameTest, MazesChainOnAndOnWithTheSameArguments) {
    MazeGameRig rig;
    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Circle, 2, 4);
    for (int i = 0; i < 6; ++i) rig.FinishCurrentMaze();

    // One explicit start plus six finished mazes make seven rounds, the last of them begun by the
    // game and not yet loaded.
    ASSERT_EQ(rig.Made.size(), 7u);
    for (size_t i = 0; i < rig.Made.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string& id = rig.Made[i]->Id();
        EXPECT_TRUE(id == "MazeLevel - Forest Circle 2" || id == "MazeLevel - Forest Circle 3" ||
                    id == "MazeLevel - Forest Circle 4")
            << id;
        EXPECT_EQ(rig.Made[i]->CurrentState().Value(), i + 1 < rig.Made.size() ? State::Terminated
                                                                               : State::LevelLoading);
    }
}

TEST(MazeGameTest, ExitingMakesTheGameInactiveOnceAndKeepsTheTerminatedRound) {
    MazeGameRig rig;
    std::vector<bool> active;
    auto sub = rig.Game.IsActive().Subscribe([&](bool a) { active.push_back(a); });
    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 2);
    rig.FinishCurrentMaze();  // a second maze; still active, no second true
    MazeRoundPtr round = rig.Current();
    PlayUntilPlaying(*round);

    round->SendEvent(Event::Interrupted);

    // The false on subscribing, true at the start and false at the exit. The chained second maze
    // adds nothing, since IsActive never dropped in between.
    EXPECT_EQ(active, (std::vector<bool>{false, true, false}));
    // An exit leaves the terminated round in CurrentRound, whereas finished results empty it
    // before the next maze. A non-null current round therefore doesn't mean that a game is
    // running; IsActive tells that.
    EXPECT_EQ(rig.Current(), round);
    EXPECT_EQ(round->CurrentState().Value(), State::Terminated);
    EXPECT_EQ(rig.Made.size(), 2u);  // no maze follows an exit

    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Rect, 1, 1);
    EXPECT_EQ(active, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(rig.Current()->Id(), "MazeLevel - Forest Rect 1");
}

TEST(MazeGameTest, EachCompletedMazeIsAnnouncedByItsOwnTitleAndAnExitByNone) {
    struct Case {
        MazeTheme theme;
        MazeShape shape;
        RoundTitle title;
    };
    const Case cases[] = {{MazeTheme::Water, MazeShape::Rect, RoundTitle::MazeUnderwaterRect},
                          {MazeTheme::Water, MazeShape::Circle, RoundTitle::MazeUnderwaterCircle},
                          {MazeTheme::Forest, MazeShape::Rect, RoundTitle::MazeForestRect},
                          {MazeTheme::Forest, MazeShape::Circle, RoundTitle::MazeForestCircle}};
    for (auto& c : cases) {
        SCOPED_TRACE(ToString(c.title));
        MazeGameRig rig;
        std::vector<RoundTitle> completed;
        auto sub = rig.Game.RoundsCompleted().Subscribe([&](const RoundTitle& t) { completed.push_back(t); });
        rig.Game.StartNewRound(c.theme, c.shape, 1, 3);
        rig.FinishCurrentMaze();
        rig.FinishCurrentMaze();
        // One entry for each finished maze, carrying the title and not the picked level, so two
        // mazes of the same theme and shape give the same value twice.
        EXPECT_EQ(completed, (std::vector<RoundTitle>{c.title, c.title}));

        PlayUntilPlaying(*rig.Current());
        // An exit passes through Interrupted and not Completed, so the count has to stay at two.
        rig.Current()->SendEvent(Event::Interrupted);
        EXPECT_EQ(completed.size(), 2u);
    }
}

TEST(MazeGameTest, ThemeOrShapeOutsideTheirValuesIsAnArgumentErrorAndChangesNothing) {
    struct Case {
        MazeTheme theme;
        MazeShape shape;
        const char* param;
    };
    // Each case has one bad argument beside a good one, so ParamName must single out the bad one.
    // None is a real enumerator, used as the theme of an idle game, yet it can't be started.
    const Case cases[] = {
        {MazeTheme::None, MazeShape::Rect, "theme"},
        {static_cast<MazeTheme>(3), MazeShape::Circle, "theme"},
        {MazeTheme::Water, static_cast<MazeShape>(0), "shape"},
        {MazeTheme::Forest, static_cast<MazeShape>(3), "shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        MazeGameRig rig;
        try {
            rig.Game.StartNewRound(c.theme, c.shape, 1, 2);
            ADD_FAILURE() << "no error";
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
        // Arguments are checked before the factory is called or anything is published, so a caller
        // that catches the error still has an idle game.
        EXPECT_TRUE(rig.Made.empty());
        EXPECT_FALSE(rig.Game.IsActive().Value());
        EXPECT_EQ(rig.Game.Theme().Value(), MazeTheme::None);
        EXPECT_EQ(rig.Current(), nullptr);
    }
}

TEST(MazeGameTest, AReversedRangeIsLoggedAndPlayedTheOtherWayRound) {
    MazeGameRig rig;
    LogCapture log;
    // Unlike a bad theme or shape, a reversed range doesn't throw: 5..4 is logged as an error,
    // swapped to 4..5 and played.
    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 5, 4);
    EXPECT_TRUE(log.Contains("MazeGame: level range 5..4 is reversed; using 4..5"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    for (int i = 0; i < 10; ++i) rig.FinishCurrentMaze();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // the chain carries the corrected range
    for (const auto& round : rig.Made) {
        const std::string& id = round->Id();
        EXPECT_TRUE(id == "MazeLevel - Water Rect 4" || id == "MazeLevel - Water Rect 5") << id;
    }
}

TEST(MazeGameTest, ARangeEndingAtTheLargestLevelNumberDoesNotOverflow) {
    MazeGameRig rig;
    const std::int32_t last = std::numeric_limits<std::int32_t>::max();
    // The largest level number is 2147483647. A signed 32-bit counter running up to and including
    // it would have to step past it to end the loop, which is undefined behaviour, so this range
    // guards how the levels are walked.
    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Rect, last, last);
    EXPECT_EQ(rig.Current()->Id(), fmt::format("MazeLevel - Forest Rect {}", last));
}

}  // namespace
}  // namespace td::testing
