/*
 * Stands in for the puzzle board in tests by turning bus signals into changes on four drop zone
 * models. A starting round fills and shows the zones, a correct answer marks its zone solved, and
 * shown results hide them all. Elements offered by the round are recorded in order, and
 * DropMainOnItsZone answers with the current one. The callbacks capture this, so a Board must not
 * be copied or moved while subscribed.
 */
#pragma once
// What the board's presenters do to the models, without views: zones filled in signal order,
// a zone marked solved by the answer, the board cleared when results have been shown.
#include <array>
#include <string>
#include <vector>

#include "games/puzzle/PuzzleGameRoundModel.h"

namespace td::testing {

struct Board {
    Board(SignalBus& bus, PuzzleGameRoundModel& round, DropZoneModelFactory& factory) : round(round) {
        for (auto& zone : zones) zone = factory.Create();
        subscriptions += bus.Subscribe<RoundStartingSignal>([this](const RoundStartingSignal& s) {
            for (size_t i = 0; i < zones.size(); ++i) {
                zones[i]->GameEllement.Set(s.RoundItems[i]);
                // Sides are set only when the signal carries them, and then each item placed needs
                // an entry because the result of Find is dereferenced.
                if (s.HalfModeActiveSides) zones[i]->HalfSide = *s.HalfModeActiveSides->Find(s.RoundItems[i]);
                zones[i]->Mode.Set(DropZoneModel::DropZoneMode::Shown);
            }
        });
        subscriptions += bus.Subscribe<CorrectAnswerSignal>([this](const CorrectAnswerSignal& s) {
            ZoneOf(s.ElementModel)->Mode.Set(DropZoneModel::DropZoneMode::Solved);
        });
        subscriptions += bus.Subscribe<RoundResultsShownSignal>([this] {
            for (auto& zone : zones) zone->Mode.Set(DropZoneModel::DropZoneMode::Hidden);
        });
        subscriptions += round.RoundEventObservable().Subscribe([this](const RoundEventArgs& e) {
            offered.push_back(e.RoundItems.front());
        });
    }

    DropZoneModelPtr ZoneOf(const GameElementModelPtr& element) const {
        for (auto& zone : zones)
            if (zone->GameEllement.Value() == element) return zone;
        return nullptr;
    }
    DropZoneModelPtr OtherZoneThan(const GameElementModelPtr& element) const {
        for (auto& zone : zones)
            if (zone->GameEllement.Value() != element) return zone;
        return nullptr;
    }
    // Drops the element on offer onto its own zone.
    void DropMainOnItsZone() { round.Reached(ZoneOf(round.CurrentMainElement())); }
    std::vector<std::string> ZoneIds() const {
        std::vector<std::string> ids;
        for (auto& zone : zones) ids.push_back(zone->GameEllement.Value() ? zone->GameEllement.Value()->Id() : "");
        // A zone without an element gives an empty string, so positions still match the zones.
        return ids;
    }

    PuzzleGameRoundModel& round;
    std::array<DropZoneModelPtr, 4> zones;
    std::vector<GameElementModelPtr> offered;
    // Declared last and so destroyed first, before the zones and the list its callbacks use.
    Subscriptions subscriptions;
};

}  // namespace td::testing
