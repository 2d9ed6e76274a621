#pragma once
// What the menu shows: none is the top-level screen, a game kind is that kind's set screen.
#include <optional>

#include "core/GameTypes.h"
#include "engine/core/ObservableValue.h"

namespace td {

class MenuModel {
public:
    ObservableValue<std::optional<td::GameType>> GameType;
};

}  // namespace td
