/*
 * Carries what a game round tells the rest of the program, in two forms: signal structs, which are
 * declared by type on a SignalBus, and event records tagged with an enum. A record's constructor
 * decides which optional fields are filled, so readers check the tag and the optionals before
 * using the data. Halves rounds also pass a HalfSides table, shared read-only between the signal,
 * the record and their copies.
 */
#pragma once
// The eight game-wide signals and the two event records of the drag-and-drop games.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/GameElements.h"
#include "core/GameTypes.h"

namespace td {

// Element → shown half, in the order the round built it. Looked up by element identity.
class HalfSides {
public:
    // Overwrites in place, so setting an element twice keeps its first position and Size stays the
    // same.
    void Set(const GameElementModelPtr& element, HalfElementActiveSide side) {
        for (auto& [e, s] : _entries)
            if (e == element) {
                s = side;
                return;
            }
        _entries.emplace_back(element, side);
    }
    // Linear scan; nullopt means the element was never set, which differs from either side.
    std::optional<HalfElementActiveSide> Find(const GameElementModelPtr& element) const {
        for (auto& [e, s] : _entries)
            if (e == element) return s;
        return std::nullopt;
    }
    size_t Size() const { return _entries.size(); }
    // A live reference to the table: a later Set may reallocate it and invalidate iterators held
    // by the caller.
    const std::vector<std::pair<GameElementModelPtr, HalfElementActiveSide>>& Entries() const { return _entries; }

private:
    std::vector<std::pair<GameElementModelPtr, HalfElementActiveSide>> _entries;
};

using HalfSidesPtr = std::shared_ptr<const HalfSides>;  // null outside Halves rounds

struct CorrectAnswerSignal {
    GameElementModelPtr ElementModel;  // the element of the zone that accepted the drop
};
struct IncorrectAnswerSignal {};
struct GameInterruptedSignal {};
struct RoundStartingSignal {
    std::vector<GameElementModelPtr> RoundItems;  // in zone order
    HalfSidesPtr HalfModeActiveSides;
};
struct RoundStartedSignal {
    RoundTitle Title;
};
struct RoundResultsShownSignal {};
struct StartShowingRoundResultsSignal {};
struct RoundFinishedSignal {};

enum class GameEventType : std::int32_t {
    SetModelsReceived = 0,
    Starting = 1,
    RoundStarted = 2,
    RoundFinished = 3,  // declared, never emitted
    Stopping = 4,
    Finished = 5,
};
std::string_view ToString(GameEventType type);

struct GameEventArgs {
    explicit GameEventArgs(GameEventType eventType) : EventType(eventType) {}
    // Leaves ElementSetId empty and GameType at its default.
    GameEventArgs(GameEventType eventType, std::vector<GameElementSetModelPtr> sets)
        : EventType(eventType), Sets(std::move(sets)) {}
    GameEventArgs(GameEventType eventType, std::string elementSetId, td::GameType gameType)
        : EventType(eventType), ElementSetId(std::move(elementSetId)), GameType(gameType) {}

    // Type is qualified below as td::GameType because the member GameType hides the enum's name
    // inside this struct.
    GameEventType EventType;
    std::optional<std::string> ElementSetId;
    // Shadows is also the default, so it only tells the game kind when the constructor taking a
    // set id was used.
    td::GameType GameType = td::GameType::Shadows;
    // Absent and empty differ: nullopt means no sets were passed, an empty vector means the list
    // passed had none.
    std::optional<std::vector<GameElementSetModelPtr>> Sets;
};

enum class RoundEventType : std::int32_t { MainEllementSelected = 0 };

struct RoundEventArgs {
    explicit RoundEventArgs(RoundEventType eventType) : EventType(eventType) {}
    RoundEventArgs(RoundEventType eventType, std::vector<GameElementModelPtr> roundItems)
        : EventType(eventType), RoundItems(std::move(roundItems)) {}
    RoundEventArgs(RoundEventType eventType, std::vector<GameElementModelPtr> roundItems, HalfSidesPtr elementSides)
        : EventType(eventType), RoundItems(std::move(roundItems)), HalfModeActiveSides(std::move(elementSides)) {}
    // The braces build a list of exactly one item, so a single element is read as RoundItems[0].
    RoundEventArgs(RoundEventType eventType, GameElementModelPtr elementModel)
        : EventType(eventType), RoundItems{std::move(elementModel)} {}

    RoundEventType EventType;
    std::vector<GameElementModelPtr> RoundItems;
    // Stays null unless the three-argument constructor received a table.
    HalfSidesPtr HalfModeActiveSides;
};

class SignalBus;
// Declares the eight signals, in their fixed order.
void DeclareGameSignals(SignalBus& bus);

}  // namespace td
