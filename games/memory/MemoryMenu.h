#pragma once
// The menu side of the memory game without its widgets: the size table the board fits itself to,
// the start buttons and the size toggles.
#include <cstdint>
#include <string>
#include <vector>

#include "games/memory/MemoryGame.h"
#include "games/memory/MemoryTypes.h"

namespace td {

struct MemoryGameSetting {
    MemoryGameSize size = MemoryGameSize::Size4;
    std::int32_t rowCount = 1;  // rows of the card grid
    float cameraSize = 5.0f;    // orthographic half-height of the board camera, world units
};

struct MemoryGameSettings {
    std::vector<MemoryGameSetting> settings;

    // The first row for `size`, or null when the table has none.
    const MemoryGameSetting* Find(MemoryGameSize size) const;
    // One row for each of the seven sizes.
    static MemoryGameSettings Default();
};

// Which of `placeCount` card places show for a board of `size`: place i shows if i < size.
std::vector<bool> ShownCardPlaces(MemoryGameSize size, size_t placeCount);

// A start button of the menu; a gameSize of 0 means the size the toggles chose.
class StartMemoryGameButtonModel final {
public:
    StartMemoryGameButtonModel(MemoryGame& game, std::string setId, MemoryGameSize gameSize)
        : _game(game), _setId(std::move(setId)), _gameSize(gameSize) {}

    void Click();

private:
    MemoryGame& _game;
    std::string _setId;
    MemoryGameSize _gameSize;
};

// A size toggle: switching it on chooses its size; switching it off does nothing.
class MemoryGameDifficultyToggleModel final {
public:
    MemoryGameDifficultyToggleModel(MemoryGame& game, MemoryGameSize size) : _game(game), _size(size) {}

    void Toggled(bool isOn);

private:
    MemoryGame& _game;
    MemoryGameSize _size;
};

}  // namespace td
