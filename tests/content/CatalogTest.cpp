/*
 * Checks the element and set catalogs streamed by the two mock providers against tables written
 * out here. ReadNow subscribes and keeps what arrives before Subscribe returns; Elements and Sets
 * use it to unwrap the one list each stream should deliver. The tests compare those lists by
 * position, check that the sets refer to real elements, and edit a received list to see that a
 * later subscription is unaffected. The last two tests build a GameElementModel from a catalog
 * record and check the names and fields it gives back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "content/GameElements.h"

namespace td {
namespace {

// Reads a provider stream the way a game does, noting whether it finished inside Subscribe.
template <class T>
struct Received {
    // Holds one entry per delivery, not per record: a provider that sends its whole catalog in one
    // go leaves a single entry here.
    std::vector<T> values;
    bool completed = false;
    bool failed = false;
};

// The callbacks write to a local by reference, so the subscription is declared after that local
// and is destroyed before it.
template <class T>
Received<T> ReadNow(const Observable<T>& stream) {
    Received<T> got;
    auto subscription = stream.Subscribe([&](const T& v) { got.values.push_back(v); },
                                         [&](std::exception_ptr) { got.failed = true; },
                                         [&] { got.completed = true; });
    return got;  // read before the subscription ends: what arrived came synchronously
}

// EXPECT is used because ASSERT works only in functions returning void. If nothing was delivered,
// the empty list avoids calling front() on an empty vector, and the callers' own size checks or
// lookups then fail.
std::vector<GameElementDto> Elements() {
    auto got = ReadNow(GameElementProviderMock().AllElementsObservable());
    EXPECT_EQ(got.values.size(), 1u);
    return got.values.empty() ? std::vector<GameElementDto>{} : got.values.front();
}

std::vector<GameElementSetDto> Sets() {
    auto got = ReadNow(GameElementSetProviderMock().SetsObservable());
    EXPECT_EQ(got.values.size(), 1u);
    return got.values.empty() ? std::vector<GameElementSetDto>{} : got.values.front();
}

// Expected fields of one catalog record. Plain character pointers keep the type literal, which
// lets the whole table be constexpr.
struct ElementRow {
    const char* id;
    const char* bundle;
    const char* food;
    const char* house;
};

// Written out in full so a shifted or swapped entry in the catalog shows by name.
constexpr ElementRow kCatalog[] = {
    {"d1", "dinosaurs", "food_1", "h1"},        {"d2", "dinosaurs", "food_10", "h3"},
    {"d3", "dinosaurs", "food_5", "h2"},        {"d4", "dinosaurs", "food_10", "h2"},
    {"d5", "dinosaurs", "food_12", "h1"},       {"d6", "dinosaurs", "food_1", "h2"},
    {"d7", "dinosaurs", "food_4", "h2"},        {"d8", "dinosaurs", "food_4", "h2"},
    {"d9", "dinosaurs", "food_1", "h2"},        {"d10", "dinosaurs", "food_1", "h2"},
    {"d11", "dinosaurs", "food_5", "h2"},       {"d12", "dinosaurs", "food_3", "h2"},
    {"africa_1", "africa", "food_10", ""},      {"africa_2", "africa", "food_11", ""},
    {"africa_3", "africa", "food_1", ""},       {"africa_4", "africa", "food_5", ""},
    {"africa_5", "africa", "food_5", ""},       {"africa_6", "africa", "food_5", ""},
    {"africa_7", "africa", "food_1", ""},       {"africa_8", "africa", "food_9", ""},
    {"africa_9", "africa", "food_6", ""},       {"africa_10", "africa", "food_1", ""},
    {"africa_11", "africa", "food_10", ""},     {"africa_12", "africa", "food_1", ""},
    {"farm_1", "farm", "food_2", ""},           {"farm_2", "farm", "food_8", ""},
    {"farm_3", "farm", "food_2", ""},           {"farm_4", "farm", "food_1", ""},
    {"farm_5", "farm", "food_1", ""},           {"farm_6", "farm", "food_2", ""},
    {"farm_7", "farm", "food_7", ""},           {"farm_8", "farm", "food_1", ""},
    {"farm_9", "farm", "food_1", ""},           {"farm_10", "farm", "food_2", ""},
    {"farm_11", "farm", "food_2", ""},          {"farm_12", "farm", "food_1", ""},
    {"digit_0", "digits", "", ""},              {"digit_1", "digits", "", ""},
    {"digit_2", "digits", "", ""},              {"digit_3", "digits", "", ""},
    {"digit_4", "digits", "", ""},              {"digit_5", "digits", "", ""},
    {"digit_6", "digits", "", ""},              {"digit_7", "digits", "", ""},
    {"digit_8", "digits", "", ""},              {"digit_9", "digits", "", ""},
    {"shape_1", "shapes", "", ""},              {"shape_2", "shapes", "", ""},
    {"shape_3", "shapes", "", ""},              {"shape_4", "shapes", "", ""},
    {"shape_5", "shapes", "", ""},              {"shape_6", "shapes", "", ""},
    {"shape_7", "shapes", "", ""},              {"shape_8", "shapes", "", ""},
    {"shape_9", "shapes", "", ""},              {"shape_10", "shapes", "", ""},
};

// Compares record i with row i, so order is part of the check. The table has 56 rows: twelve each
// for dinosaurs, africa and farm, then ten digits and ten shapes.
TEST(CatalogTest, ElementsComeInOrderWithTheirBundleFoodAndHouse) {
    auto elements = Elements();
    // Must stop the test on a mismatch, since the loop indexes kCatalog by the number of elements
    // received and would run past its end if there were more.
    ASSERT_EQ(elements.size(), std::size(kCatalog));
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto& want = kCatalog[i];
        const auto& got = elements[i];
        // Adds the position and the expected id to each failure below, so one missing record can
        // be told from a run of shifted ones.
        SCOPED_TRACE(testing::Message() << "position " << i << ", expected " << want.id);
        EXPECT_EQ(got.Id, want.id);
        EXPECT_EQ(got.AssetBundleName, want.bundle);
        EXPECT_EQ(got.FoodId, want.food);
        EXPECT_EQ(got.HouseId, want.house);
        EXPECT_EQ(got.LocalizationTermId, std::nullopt);
    }
}

// Each half's key is the element id plus a side suffix: "d1" gives "d1_half_l" and "d1_half_r",
// while "shape_10" gives "shape_0_half_l" and "shape_0_half_r".
TEST(CatalogTest, HalfKeysFollowTheIdExceptTheTenthShape) {
    auto elements = Elements();
    // Without this check an empty catalog would pass, because the loop would have nothing to
    // compare.
    ASSERT_EQ(elements.size(), std::size(kCatalog));
    for (const auto& element : elements) {
        SCOPED_TRACE(element.Id);
        // The tenth shape's artwork is filed under shape 0.
        const std::string stem = element.Id == "shape_10" ? "shape_0" : element.Id;
        EXPECT_EQ(element.LeftId, stem + "_half_l");
        EXPECT_EQ(element.RightId, stem + "_half_r");
    }
}

// Matching games pair animals by food; how many share each food decides which rounds can be built.
TEST(CatalogTest, FoodsAreSharedByTheExpectedNumberOfAnimals) {
    std::map<std::string, int> byFood;
    for (const auto& element : Elements())
        if (!element.FoodId.empty()) ++byFood[element.FoodId];
    // The counts add up to 36, the three animal bundles of twelve. Whole maps are compared, so a
    // food that is new, missing or miscounted fails. Changing one animal's food therefore means
    // adjusting two counts here as well as its row in kCatalog.
    const std::map<std::string, int> expected = {
        {"food_1", 13}, {"food_2", 5}, {"food_5", 5}, {"food_10", 4}, {"food_4", 2}, {"food_3", 1},
        {"food_6", 1},  {"food_7", 1}, {"food_8", 1}, {"food_9", 1},  {"food_11", 1}, {"food_12", 1},
    };
    EXPECT_EQ(byFood, expected);
}

struct SetRow {
    const char* id;
    std::vector<std::string> elements;
};

// Vector equality covers order as well as membership, so a set with the right ids in another
// sequence fails.
TEST(CatalogTest, FiveSetsInOrderWithTheirElements) {
    const std::vector<SetRow> expected = {
        {"element_set_1",
         {"farm_1", "farm_2", "farm_3", "farm_4", "farm_5", "farm_6", "farm_7", "farm_8", "farm_9", "farm_10",
          "farm_11", "farm_12"}},
        {"element_set_2",
         {"africa_1", "africa_2", "africa_3", "africa_4", "africa_5", "africa_6", "africa_7", "africa_8", "africa_9",
          "africa_10", "africa_11", "africa_12"}},
        {"element_set_3", {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12"}},
        // digit_0 comes after digit_9 here, unlike in the catalog.
        {"element_set_4",
         {"digit_1", "digit_2", "digit_3", "digit_4", "digit_5", "digit_6", "digit_7", "digit_8", "digit_9",
          "digit_0"}},
        {"element_set_5",
         {"shape_1", "shape_2", "shape_3", "shape_4", "shape_5", "shape_6", "shape_7", "shape_8", "shape_9",
          "shape_10"}},
    };
    auto sets = Sets();
    // Guards the indexing of the expected rows in the loop below.
    ASSERT_EQ(sets.size(), expected.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(sets[i].Id, expected[i].id);
        EXPECT_EQ(sets[i].ElementIds, expected[i].elements);
        EXPECT_EQ(sets[i].LocalizationTermId, std::nullopt);
    }
}

// A round picks four elements from one set, all of which must be found in the catalog.
TEST(CatalogTest, EverySetNamesOnlyKnownElementsAndHasEnoughForARound) {
    // Collects the catalog ids once for lookup, so that a misspelt id in a set is reported by
    // name.
    std::set<std::string> known;
    for (const auto& element : Elements()) known.insert(element.Id);
    for (const auto& set : Sets()) {
        SCOPED_TRACE(set.Id);
        EXPECT_GE(set.ElementIds.size(), 4u);
        for (const auto& id : set.ElementIds) EXPECT_TRUE(known.count(id)) << id << " is not in the catalog";
        // Copying the ids into a std::set drops repeats, so the sizes agree only when each id is
        // listed once. Twelve ids with one repeated would give 11 against 12.
        EXPECT_EQ(std::set<std::string>(set.ElementIds.begin(), set.ElementIds.end()).size(), set.ElementIds.size())
            << "an element is listed twice";
    }
}

// No clock or scheduler is stepped here, so the list and the completion must both come from inside
// the Subscribe call. A provider that delivered later would leave the values empty and completed
// false.
TEST(CatalogTest, EachSubscriptionDeliversAtOnceThenCompletes) {
    auto elements = ReadNow(GameElementProviderMock().AllElementsObservable());
    EXPECT_EQ(elements.values.size(), 1u);
    EXPECT_TRUE(elements.completed);
    EXPECT_FALSE(elements.failed);

    auto sets = ReadNow(GameElementSetProviderMock().SetsObservable());
    EXPECT_EQ(sets.values.size(), 1u);
    EXPECT_TRUE(sets.completed);
    EXPECT_FALSE(sets.failed);
}

// A game that edits its copy must not change what the next game reads.
TEST(CatalogTest, EachSubscriptionGetsFreshRecords) {
    GameElementProviderMock elementProvider;
    // The same stream object is subscribed to twice, so the test covers sharing between
    // subscriptions and not just between calls to the provider.
    auto stream = elementProvider.AllElementsObservable();
    auto first = ReadNow(stream);
    ASSERT_EQ(first.values.size(), 1u);
    ASSERT_FALSE(first.values[0].empty());
    // Two kinds of edit are made, one inside a record and one to the list itself. The second read
    // must show neither: the full count, "food_1" in front and "shape_10" at the back.
    first.values[0][0].FoodId = "changed";
    first.values[0].pop_back();
    auto second = ReadNow(stream);
    ASSERT_EQ(second.values.size(), 1u);
    ASSERT_EQ(second.values[0].size(), std::size(kCatalog));
    EXPECT_EQ(second.values[0][0].FoodId, "food_1");
    EXPECT_EQ(second.values[0].back().Id, "shape_10");

    GameElementSetProviderMock setProvider;
    auto sets = setProvider.SetsObservable();
    auto firstSets = ReadNow(sets);
    ASSERT_EQ(firstSets.values.size(), 1u);
    ASSERT_FALSE(firstSets.values[0].empty());
    // Empties the id list nested inside a set, which would show through if the sets shared it. The
    // first set is the farm one, hence the twelve ids expected below.
    firstSets.values[0][0].ElementIds.clear();
    auto secondSets = ReadNow(sets);
    ASSERT_EQ(secondSets.values.size(), 1u);
    ASSERT_FALSE(secondSets.values[0].empty());
    EXPECT_EQ(secondSets.values[0][0].ElementIds.size(), 12u);
}

TEST(CatalogTest, ScenePieceNamesDeriveFromTheElementId) {
    auto elements = Elements();
    auto farm3 = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e.Id == "farm_3"; });
    // The iterator is dereferenced next, so a missing element has to end the test here.
    ASSERT_NE(farm3, elements.end());
    GameElementModel model(*farm3);
    // Each name is the element's own id with a suffix. The food name uses "farm_3" and not the
    // record's food id, "food_2".
    EXPECT_EQ(GameElementExtensions::GetFoodPrefabAssetName(model), "farm_3_fp");
    EXPECT_EQ(GameElementExtensions::GetHousePrefabAssetName(model), "farm_3_hp");
    EXPECT_EQ(GameElementExtensions::GetHalfPrefabAssetName(model), "farm_3_halfp");
}

TEST(CatalogTest, AModelCarriesEveryFieldOfItsRecord) {
    auto elements = Elements();
    ASSERT_GE(elements.size(), 2u);
    // The second record suits this test because its id, food, house, bundle and half keys all
    // differ, so two fields swapped in the model would show.
    const auto& d2 = elements[1];
    GameElementModel model(d2);
    EXPECT_EQ(model.Id(), "d2");
    EXPECT_EQ(model.FoodId(), "food_10");
    EXPECT_EQ(model.HouseId(), "h3");
    EXPECT_EQ(model.AssetBundleName(), "dinosaurs");
    EXPECT_EQ(model.LeftId(), "d2_half_l");
    EXPECT_EQ(model.RightId(), "d2_half_r");
    EXPECT_EQ(model.LocalizationTermId(), std::nullopt);
}

}  // namespace
}  // namespace td
