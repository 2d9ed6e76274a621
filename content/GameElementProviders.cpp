/*
 * Builds the catalog's elements and sets from constants in code and hands each list over whole to
 * whoever subscribes. Elements and sets are tied together by id strings alone: GameModel matches
 * the ids listed by BuildSets against the records from BuildCatalog, and a listed id without a
 * record simply yields no element. A change to an id format in one builder therefore needs the
 * same change in the other.
 */
#include "content/GameElementProviders.h"

#include <fmt/format.h>

#include "content/ElementSets.h"

namespace td {

namespace {

// Derives the picture keys from the id: "farm_4" gives "farm_4_half_l", "farm_4_half_r" and
// "farm_4_large".
GameElementDto Element(std::string id, std::string bundle, std::string food, std::string house) {
    GameElementDto dto;
    dto.LeftId = id + "_half_l";
    dto.RightId = id + "_half_r";
    dto.LargeId = id + "_large";
    // Moved only after the three keys above have been built from it, since a moved-from string has
    // no dependable content.
    dto.Id = std::move(id);
    dto.AssetBundleName = std::move(bundle);
    dto.FoodId = std::move(food);
    dto.HouseId = std::move(house);
    return dto;
}

struct Animal {
    const char* food;
    const char* house;
};

// The position is the link to the element: entry i belongs to "d" plus i + 1, so the first entry
// is d1's. The food tables below work the same way.
constexpr Animal kDinosaurs[12] = {
    {"food_1", "h1"}, {"food_10", "h3"}, {"food_5", "h2"}, {"food_10", "h2"}, {"food_12", "h1"}, {"food_1", "h2"},
    {"food_4", "h2"}, {"food_4", "h2"},  {"food_1", "h2"}, {"food_1", "h2"},  {"food_5", "h2"},  {"food_3", "h2"},
};
constexpr const char* kAfricaFoods[12] = {"food_10", "food_11", "food_1", "food_5", "food_5",  "food_5",
                                          "food_1",  "food_9",  "food_6", "food_1", "food_10", "food_1"};
constexpr const char* kFarmFoods[12] = {"food_2", "food_8", "food_2", "food_1", "food_1", "food_2",
                                        "food_7", "food_1", "food_1", "food_2", "food_2", "food_1"};

}  // namespace

std::vector<GameElementDto> GameElementProviderMock::BuildCatalog() {
    std::vector<GameElementDto> all;
    // Three animal sets of 12, plus 10 digits and 10 shapes.
    all.reserve(56);
    for (int i = 0; i < 12; ++i)
        all.push_back(Element(fmt::format("d{}", i + 1), "dinosaurs", kDinosaurs[i].food, kDinosaurs[i].house));
    for (int i = 0; i < 12; ++i) all.push_back(Element(fmt::format("africa_{}", i + 1), "africa", kAfricaFoods[i], ""));
    for (int i = 0; i < 12; ++i) all.push_back(Element(fmt::format("farm_{}", i + 1), "farm", kFarmFoods[i], ""));
    for (int i = 0; i < 10; ++i) all.push_back(Element(fmt::format("digit_{}", i), "digits", "", ""));
    // Has to stay the last loop, because the lines after it change all.back() and rely on that
    // being shape_10.
    for (int i = 1; i <= 10; ++i) all.push_back(Element(fmt::format("shape_{}", i), "shapes", "", ""));
    // The tenth shape's halves are stored under shape 0's keys.
    all.back().LeftId = "shape_0_half_l";
    all.back().RightId = "shape_0_half_r";
    return all;
}

// The builder is static and the lambda captures nothing, so the observable does not depend on this
// provider staying alive. SetsObservable works alike.
Observable<std::vector<GameElementDto>> GameElementProviderMock::AllElementsObservable() const {
    return Observable<std::vector<GameElementDto>>([](const SinkPtr<std::vector<GameElementDto>>& sink) {
        sink->Next(BuildCatalog());
        sink->Completed();
    });
}

std::vector<GameElementSetDto> GameElementSetProviderMock::BuildSets() {
    auto set = [](std::string id, std::vector<std::string> ids) {
        GameElementSetDto dto;
        dto.Id = std::move(id);
        dto.ElementIds = std::move(ids);
        return dto;
    };
    // Both ends are included: from 1 to 9 gives nine ids.
    auto numbered = [](const char* prefix, int from, int to) {
        std::vector<std::string> ids;
        for (int i = from; i <= to; ++i) ids.push_back(fmt::format("{}{}", prefix, i));
        return ids;
    };
    auto digits = numbered("digit_", 1, 9);
    // Zero is listed after nine here, although the catalog holds digit_0 ahead of digit_1.
    digits.push_back("digit_0");
    return {
        set(ElementSets::Farm, numbered("farm_", 1, 12)),
        set(ElementSets::Africa, numbered("africa_", 1, 12)),
        set(ElementSets::Dinosaurs, numbered("d", 1, 12)),
        set(ElementSets::Digits, digits),
        set(ElementSets::Shapes, numbered("shape_", 1, 10)),
    };
}

Observable<std::vector<GameElementSetDto>> GameElementSetProviderMock::SetsObservable() const {
    return Observable<std::vector<GameElementSetDto>>([](const SinkPtr<std::vector<GameElementSetDto>>& sink) {
        sink->Next(BuildSets());
        sink->Completed();
    });
}

}  // namespace td
