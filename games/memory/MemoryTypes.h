#pragma once
// Board sizes and timings of the memory game. A size's value is its number of cards.
#include <cstdint>
#include <string_view>

#include "core/GameTypes.h"

namespace td {

enum class MemoryGameSize : std::int32_t {
    Size4 = 4,
    Size6 = 6,
    Size8 = 8,
    Size10 = 10,
    Size12 = 12,
    Size16 = 16,
    Size20 = 20,
};

inline constexpr MemoryGameSize AllMemoryGameSizes[] = {
    MemoryGameSize::Size4,  MemoryGameSize::Size6,  MemoryGameSize::Size8,  MemoryGameSize::Size10,
    MemoryGameSize::Size12, MemoryGameSize::Size16, MemoryGameSize::Size20,
};

struct MemoryGameTimes {
    // The full turn of a card in the view (two halves); also the wait after a match.
    static constexpr float CardRotation = 1.0f;
    // How long the preview shows all pictures.
    static constexpr float ShowingFirstTime = 3.0f;
};

// One of the seven sizes (0 and other values are not).
bool IsValid(MemoryGameSize size);
// Cards / 2; negative values count as no pairs.
std::int32_t PairCount(MemoryGameSize size);
// The round title of a valid size; TD_ASSERTs on any other value.
RoundTitle TitleFor(MemoryGameSize size);
// "Size8"; 0 as "0" and any other value as "?".
std::string_view ToString(MemoryGameSize size);

}  // namespace td
