#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "games/memory/MemoryRound.h"

namespace td::testing {

using State = MemoryRound::State;
using Event = MemoryRound::Event;

inline std::vector<std::string> Ids(const std::string& prefix, int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) ids.push_back(prefix + std::to_string(i));
    return ids;
}

// A round over a virtual clock and a seeded random.
struct RoundRig {
    explicit RoundRig(MemoryGameSize size = MemoryGameSize::Size4, int idCount = 12)
        : Round(std::make_shared<MemoryRound>(Ids("farm_", idCount), size, Clock, Rng)) {}

    FrameScheduler Clock;
    Random Rng{20240611};
    MemoryRoundPtr Round;

    void LoadAllPictures() {
        for (const CardPtr& card : Round->Cards()) card->IsContentLoaded.Set(true);
    }
    // Through loading and the whole preview, as the views would drive it.
    void PlayUntilPlaying() {
        Round->SendEvent(Event::Starting);
        LoadAllPictures();
        Round->SendEvent(Event::LevelIsReady);
        Clock.Advance(MemoryGameTimes::ShowingFirstTime);
    }
    // The two cards of the pair `index` (in order of first appearance on the board).
    std::pair<CardPtr, CardPtr> Pair(size_t index) const {
        std::vector<std::string> seen;
        for (const CardPtr& card : Round->Cards())
            if (std::find(seen.begin(), seen.end(), card->ID()) == seen.end()) seen.push_back(card->ID());
        std::vector<CardPtr> both;
        for (const CardPtr& card : Round->Cards())
            if (card->ID() == seen.at(index)) both.push_back(card);
        return {both.at(0), both.at(1)};
    }
};

}  // namespace td::testing
