/*
 * Judges whether a zone is the right one for the element being dragged. Two rules compare element
 * identity, two compare an id while the zone is still open, and the factory maps a game type to
 * its rule. The checkers hold no state: each answer comes from the zone's current values.
 */
#include "games/puzzle/CheckerFactory.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Errors.h"

namespace td {

namespace {
// Sizes are compared first, which also keeps std::equal within b. The characters go through
// unsigned char because std::tolower is undefined for negative values.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

// Compares pointers, so another element with equal content does not match. The zone's mode plays
// no part.
bool CheckerFactory::ShadowChecker::IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const {
    return zone.GameEllement.Value() == main;
}

bool CheckerFactory::HalvesChecker::IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const {
    return zone.GameEllement.Value() == main;
}

bool CheckerFactory::FeedChecker::IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const {
    const auto& element = zone.GameEllement.Value();
    // A hidden or solved zone refuses the drop even when the food matches, so a zone stops
    // accepting once its mode leaves Shown.
    return zone.Mode.Value() == DropZoneModel::DropZoneMode::Shown && element && main &&
           EqualsIgnoreCase(element->FoodId(), main->FoodId());
}

bool CheckerFactory::HousesChecker::IsCorrect(const DropZoneModel& zone, const GameElementModelPtr& main) const {
    const auto& element = zone.GameEllement.Value();
    return zone.Mode.Value() == DropZoneModel::DropZoneMode::Shown && element && main &&
           EqualsIgnoreCase(element->HouseId(), main->HouseId());
}

// Types without a rule throw, so callers that may meet other games must filter first.
std::unique_ptr<ICorrectionChecker> CheckerFactory::Create(GameType gameType) const {
    switch (gameType) {
        case GameType::Shadows: return std::make_unique<ShadowChecker>();
        case GameType::Halves: return std::make_unique<HalvesChecker>();
        case GameType::Feed: return std::make_unique<FeedChecker>();
        case GameType::Houses: return std::make_unique<HousesChecker>();
        default:
            throw ArgumentOutOfRangeException(
                "gameType", std::string(ToString(gameType)),
                fmt::format("correction checker not implemented for game type '{}'", ToString(gameType)));
    }
}

}  // namespace td
