/*
 * Checks a seeded random source and TakeRandom, which draws distinct items from a list. Equal
 * seeds must replay equal values, and a fixed seed makes the statistical test repeatable. A
 * constant source then shows how ties between items are settled.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Random.h"

namespace td {
namespace {

TEST(RandomTest, ValuesStayWithinZeroAndOne) {
    Random random(1);
    for (int i = 0; i < 10000; ++i) {
        double v = random.Value();
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 1.0);
    }
}

TEST(RandomTest, SameSeedSameSequence) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Value(), b.Value());
}

TEST(RandomTest, TakeRandomPicksEverySubsetAlikeWithoutRepeats) {
    Random random(7);
    const std::vector<std::string> items = {"a", "b", "c", "d", "e"};
    std::map<std::string, int> subsets;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        auto taken = TakeRandom(items, 2, random);
        ASSERT_EQ(taken.size(), 2u);
        ASSERT_NE(taken[0], taken[1]);
        // Sorting makes the draws {b, a} and {a, b} count under the one key "ab".
        std::sort(taken.begin(), taken.end());
        ++subsets[taken[0] + taken[1]];
    }
    ASSERT_EQ(subsets.size(), 10u);  // C(5, 2)
    // Ten pairs share 20000 draws, so each should come near 2000, give or take 300.
    for (auto& [subset, count] : subsets) EXPECT_NEAR(count, draws / 10, draws / 10 * 0.15) << subset;
}

// Ties keep the items' own order: a source that always says 0.5 changes nothing.
class ConstantRandom final : public IRandom {
public:
    double Value() override { return 0.5; }
    int Range(int minInclusive, int) override { return minInclusive; }
};

TEST(RandomTest, EqualKeysKeepTheOriginalOrder) {
    ConstantRandom constant;
    EXPECT_EQ(TakeRandom(std::vector<int>{3, 1, 2}, 3, constant), (std::vector<int>{3, 1, 2}));
    // Asking for 9 of 3 items yields the 3 there are.
    EXPECT_EQ(TakeRandom(std::vector<int>{3, 1, 2}, 9, constant).size(), 3u);
}

}  // namespace
}  // namespace td
