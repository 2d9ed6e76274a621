/*
 * Holds the board size table and the click and toggle handlers, which pass the menu's choices on
 * to MemoryGame.
 */
#include "games/memory/MemoryMenu.h"

namespace td {

const MemoryGameSetting* MemoryGameSettings::Find(MemoryGameSize size) const {
    for (const MemoryGameSetting& row : settings)
        if (row.size == size) return &row;
    return nullptr;
}

MemoryGameSettings MemoryGameSettings::Default() {
    using S = MemoryGameSize;
    // Each row count divides its card count evenly: 10 cards in 2 rows make 5 columns, 20 in 4
    // also make 5.
    return MemoryGameSettings{{
        {S::Size4, 1, 3.0f},
        {S::Size6, 2, 3.5f},
        {S::Size8, 2, 4.0f},
        {S::Size10, 2, 4.5f},
        {S::Size12, 3, 5.0f},
        {S::Size16, 4, 6.0f},
        {S::Size20, 4, 6.5f},
    }};
}

std::vector<bool> ShownCardPlaces(MemoryGameSize size, size_t placeCount) {
    const auto cards = static_cast<std::int64_t>(size);
    std::vector<bool> shown(placeCount, false);
    for (size_t i = 0; i < placeCount; ++i) shown[i] = static_cast<std::int64_t>(i) < cards;
    return shown;
}

void StartMemoryGameButtonModel::Click() {
    // Zero is no board size and would be refused, so it takes the overload that reads the game's
    // current size.
    if (static_cast<std::int32_t>(_gameSize) != 0) _game.StartNewRound(_setId, _gameSize);
    else _game.StartNewRound(_setId);
}

void MemoryGameDifficultyToggleModel::Toggled(bool isOn) {
    if (isOn) _game.SetSize(_size);
}

}  // namespace td
