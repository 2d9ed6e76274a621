/*
 * Checks the autoplayer's text plans, from their grammar to the registry of games. A plan is a
 * name, then colon-separated arguments, then comma-separated key=value options; a refused plan
 * gives an empty result and an error text. The registered kinds, the grammar's names and the "all"
 * sequence must agree with one another. RunStats, which counts signals and rounds, is tested here
 * too.
 */
#include <gtest/gtest.h>

#include "app/AutoplayPlan.h"
#include "app/AutoplaySequence.h"
#include "app/Autoplayer.h"
#include "app/GameRegistry.h"

#include <set>
#include "app/RunStats.h"
#include "tests/common/GameSignalBus.h"

namespace td {
namespace {

TEST(AutoplayPlanTest, ReadsGameArgumentsAndOptions) {
    std::string error;
    auto plan = ParseAutoplayPlan("feed:element_set_2,rounds=3,mistakes=0.3", error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->game, "feed");
    EXPECT_EQ(plan->args, std::vector<std::string>{"element_set_2"});
    EXPECT_EQ(plan->rounds, 3);
    EXPECT_DOUBLE_EQ(plan->mistakes, 0.3);
    // The level range stays one argument, "2-4", exactly as written, although the grammar does
    // check it: 5-2 and 1- are refused in the next test.
    auto maze = ParseAutoplayPlan("maze:forest:circle:2-4,rounds=2", error);
    ASSERT_TRUE(maze) << error;
    EXPECT_EQ(maze->args, (std::vector<std::string>{"forest", "circle", "2-4"}));
    // A bare name is enough for scratch, while maze, memory and popit are refused without
    // arguments.
    auto bare = ParseAutoplayPlan("scratch", error);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->args.empty());
    auto memory = ParseAutoplayPlan("memory:element_set_3:20,rounds=1,mistakes=0.2", error);
    ASSERT_TRUE(memory) << error;
    EXPECT_EQ(memory->args, (std::vector<std::string>{"element_set_3", "20"}));
    auto popit = ParseAutoplayPlan("popit:hexagon,pops=9", error);
    ASSERT_TRUE(popit) << error;
    EXPECT_EQ(popit->pops, 9);
    EXPECT_TRUE(ParseAutoplayPlan("numbers,rounds=3,mistakes=0.5", error)) << error;
    EXPECT_TRUE(ParseAutoplayPlan("all,rounds=10000,mistakes=0.1", error)) << error;
    EXPECT_TRUE(ParseAutoplayPlan("grownups,rounds=2", error)) << error;
    for (auto flow : {"settings", "settings:wrong", "rate:1", "rate:5:wrong", "parents", "parents:wrong", "crosspromo",
                      "crosspromo:wrong"}) {
        SCOPED_TRACE(flow);
        EXPECT_TRUE(ParseAutoplayPlan(flow, error)) << error;
    }
    auto rate = ParseAutoplayPlan("rate:4:wrong", error);
    ASSERT_TRUE(rate) << error;
    EXPECT_EQ(rate->args, (std::vector<std::string>{"4", "wrong"}));
}

TEST(AutoplayPlanTest, RefusesWhatItDoesNotKnow) {
    // These texts mark the edges of the grammar: rounds=0 and pops=0 are too few, mistakes=1.5 is
    // too many, and 2x is not wholly a number. A maze range may not run backwards, a rating lies
    // in 1 to 5, and a surplus argument is refused, not ignored.
    for (auto bad : {"", "chess", "feed:", "feed,rounds=0", "feed,rounds=2x", "feed,mistakes=1.5", "feed,mistakes=",
                     "feed,speed=3", "maze", "maze:lava:rect", "maze:water:square", "maze:water:rect:5-2",
                     "maze:water:rect:1-", "maze:forest:circle:1-3:9", "memory", "memory:element_set_1",
                     "memory:element_set_1:5", "memory:element_set_1:twenty", "numbers:3", "popit", "popit:round",
                     "popit:rect,pops=0", "all:shadows", "grownups:gear", "settings:right", "settings:wrong:wrong",
                     "rate", "rate:0", "rate:6", "rate:wrong", "rate:3:right", "parents:3", "crosspromo:on"}) {
        SCOPED_TRACE(bad);
        // Declared inside the loop, so a message left by the previous text cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseAutoplayPlan(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(GameRegistryTest, ThePlansNameEveryKindOnceInMenuOrderAndTheGrammarKnowsThemAll) {
    // Compared as a vector, so order and duplicates count, not just presence. A new kind needs a
    // row here and its name in the error message checked below.
    const std::vector<std::pair<std::string, GameType>> expected = {
        {"shadows", GameType::Shadows}, {"halves", GameType::Halves}, {"feed", GameType::Feed},
        {"houses", GameType::Houses},   {"scratch", GameType::ScratchPictureDrawing},
        {"maze", GameType::Maze},       {"memory", GameType::Memory},
        {"popit", GameType::Popit},     {"numbers", GameType::NumbersLearning}};
    std::vector<std::pair<std::string, GameType>> registered;
    for (auto& rules : RegisteredPlans()) registered.emplace_back(rules.name, rules.type);
    EXPECT_EQ(registered, expected);
    std::vector<std::string> names;
    for (auto& [name, type] : expected) {
        SCOPED_TRACE(name);
        names.push_back(name);
        EXPECT_EQ(Autoplayer::TypeOf(name), type);
    }
    // The names after the kinds are plans without a game kind of their own, which is why TypeOf
    // gives no value for "grownups".
    names.insert(names.end(), {"grownups", "all", "settings", "rate", "parents", "crosspromo"});
    EXPECT_EQ(AutoplayGames(), names);
    EXPECT_EQ(Autoplayer::TypeOf("grownups"), std::nullopt);
    std::string error;
    EXPECT_FALSE(ParseAutoplayPlan("chess", error));
    EXPECT_EQ(error, "unknown game 'chess' in the autoplay plan (shadows, halves, feed, houses, scratch, maze, memory, "
                     "popit, numbers, grownups, all, settings, rate, parents, crosspromo)");
}

TEST(AutoplaySequenceTest, AllVisitsEveryKindAndTheGrownUpsAndEveryPlanParses) {
    std::set<std::string> games;
    // The mistake rate is written into each plan's text and must come back from the parser
    // unchanged.
    for (auto& text : AutoplaySequence::AllPlans(0.25)) {
        SCOPED_TRACE(text);
        std::string error;
        auto plan = ParseAutoplayPlan(text, error);
        ASSERT_TRUE(plan) << error;
        EXPECT_EQ(plan->rounds, 1);
        EXPECT_DOUBLE_EQ(plan->mistakes, 0.25);
        games.insert(plan->game);
    }
    // A set drops repeats and order, so this proves which names occur, not how often. The "all"
    // plan does not contain itself, nor the settings, rate, parents and crosspromo flows.
    EXPECT_EQ(games, (std::set<std::string>{"shadows", "halves", "feed", "houses", "scratch", "maze", "memory", "numbers",
                                            "popit", "grownups"}));
}

TEST(RunStatsTest, CountsSignalsAndRoundsPerTitle) {
    testing::DeclaredSignalBus bus;
    RunStats stats(bus);
    bus.Fire(RoundStartedSignal{RoundTitle::Feed});
    bus.Fire(CorrectAnswerSignal{});
    // Fired without a title, so it has to be credited to the round started before it: Feed ends
    // with 2 started and 1 finished.
    bus.Fire(RoundFinishedSignal{});
    bus.Fire(RoundStartedSignal{RoundTitle::Feed});
    EXPECT_EQ(stats.Rounds()["Feed"]["started"], 2);
    EXPECT_EQ(stats.Rounds()["Feed"]["finished"], 1);
    EXPECT_EQ(stats.Signals()["CorrectAnswerSignal"], 1);
    EXPECT_EQ(stats.FinishedTotal(), 1);
}

}  // namespace
}  // namespace td
