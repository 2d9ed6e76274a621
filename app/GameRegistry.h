#pragma once
// The one list of games: each line names a game's plans and builds its room from the app's pieces.
// Adding a game is its folder and one line here.
#include <functional>
#include <memory>
#include <vector>

#include "app/AppAudio.h"
#include "app/AppScope.h"
#include "core/GameModule.h"
#include "engine/assets/FileAssetStore.h"

namespace td {

// What a registry line may build a room from.
struct GameRoomDeps {
    const GameServices& services;
    AppScope& scope;
    AppAudio& audio;
    FileAssetStore& store;
};

struct GameRegistration {
    std::vector<GamePlanRules> (*plans)();
    std::function<std::unique_ptr<GameModule>(GameRoomDeps&)> make;
};

// In menu order.
const std::vector<GameRegistration>& GameRegistry();
// Every game name of the plans, in registry order.
std::vector<GamePlanRules> RegisteredPlans();
std::vector<std::unique_ptr<GameModule>> MakeGameModules(GameRoomDeps& deps);

}  // namespace td
