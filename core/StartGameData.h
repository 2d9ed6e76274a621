#pragma once
#include <string>

#include "core/GameTypes.h"

namespace td {

// What a menu button starts: a game kind over one element set.
struct StartGameData {
    td::GameType GameType = td::GameType::Shadows;
    std::string SetName;
};

}  // namespace td
