/*
 * Checks board sizes and turns them into pair counts, round titles and text. The functions keep no
 * state and differ in how they meet a value outside the enum: IsValid rejects it, PairCount still
 * halves a positive one, ToString falls back to a short text, and TitleFor asserts.
 */
#include "games/memory/MemoryTypes.h"

#include "engine/core/Errors.h"

namespace td {

bool IsValid(MemoryGameSize size) {
    for (MemoryGameSize known : AllMemoryGameSizes)
        if (known == size) return true;
    // A size such as 14 lies between the smallest and the largest but is not listed, so it ends
    // here.
    return false;
}

std::int32_t PairCount(MemoryGameSize size) {
    const auto cards = static_cast<std::int32_t>(size);
    // Integer division drops an odd card: 7 gives 3.
    return cards > 0 ? cards / 2 : 0;
}

RoundTitle TitleFor(MemoryGameSize size) {
    switch (size) {
        case MemoryGameSize::Size4: return RoundTitle::Memory4;
        case MemoryGameSize::Size6: return RoundTitle::Memory6;
        case MemoryGameSize::Size8: return RoundTitle::Memory8;
        case MemoryGameSize::Size10: return RoundTitle::Memory10;
        case MemoryGameSize::Size12: return RoundTitle::Memory12;
        case MemoryGameSize::Size16: return RoundTitle::Memory16;
        case MemoryGameSize::Size20: return RoundTitle::Memory20;
    }
    TD_ASSERT(false, "only the seven memory sizes have a round title; check IsValid(size) first");
}

std::string_view ToString(MemoryGameSize size) {
    switch (size) {
        case MemoryGameSize::Size4: return "Size4";
        case MemoryGameSize::Size6: return "Size6";
        case MemoryGameSize::Size8: return "Size8";
        case MemoryGameSize::Size10: return "Size10";
        case MemoryGameSize::Size12: return "Size12";
        case MemoryGameSize::Size16: return "Size16";
        case MemoryGameSize::Size20: return "Size20";
    }
    // Zero has no enumerator, so it is matched as a plain number.
    switch (static_cast<std::int32_t>(size)) {
        case 0: return "0";
        default: return "?";
    }
}

}  // namespace td
