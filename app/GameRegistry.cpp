/*
 * Holds the ordered table of games, pairing each game's plan list with a function that builds its
 * room, and the two loops that walk it. RegisteredPlans uses only the plan lists, so plans can be
 * read without any room being built; MakeGameModules runs the makers against the app's pieces.
 * Maze, memory and numbers need only the shared services, while puzzle, scratch and pop-it have
 * makers that pass more. Both loops keep table order, so a row's place decides where its game
 * comes in each result.
 */
#include "app/GameRegistry.h"

#include "audio/speech/SpeechHelper.h"
#include "games/maze/MazeModule.h"
#include "games/memory/MemoryModule.h"
#include "games/numbers/NumbersModule.h"
#include "games/popit/PopitModule.h"
#include "games/puzzle/PuzzleModule.h"
#include "games/puzzle/views/GameExitControls.h"
#include "games/puzzle/views/WinDemonstrator.h"
#include "games/scratch/ScratchModule.h"

namespace td {

namespace {

// The callbacks capture pointers to the scope and the audio, not the deps struct, which may be
// gone by the time they run. The scope and the audio themselves must outlive the room.
std::unique_ptr<GameModule> MakePuzzle(GameRoomDeps& d) {
    AppScope* scope = &d.scope;
    AppAudio* audio = &d.audio;
    return std::make_unique<PuzzleModule>(
        d.services, PuzzleModels{scope->gameModel, scope->puzzleRoundModel, scope->draggableElementModel,
                                 scope->dropZoneModelFactory, scope->coloredElementLogic, scope->backButtonService,
                                 d.store.CachedSprites(),
                                 [audio, scope](const PuzzleScreen& screen) { audio->BindPuzzle(screen, scope->draggableElementModel); },
                                 [scope](const std::string& id) { return SpeechHelper::ElementIdToSpeechText(scope->localization, id); }});
}

std::unique_ptr<GameModule> MakeScratch(GameRoomDeps& d) {
    AppScope* scope = &d.scope;
    // Points at the services behind the reference in the deps, so the lambdas below stay valid
    // after the deps struct is gone, as long as the services live.
    const GameServices* services = &d.services;
    // The same home button and balloons as the board's; the back key reaches the scratch game
    // through the board's break-game button, which follows every game of the session.
    auto exitButton = [scope, services](Node& controls) {
        auto& exit = BuildGameExitControls(controls, {services->scheduler, services->tweener, &scope->localization},
                                           [scope] { scope->gameModel.StopGame(); });
        return &exit.StopButtonNode();
    };
    auto winEffect = [services](Node& effects) {
        BuildWinDemonstrator(effects, {services->signalBus, services->input, services->scheduler, services->sprites},
                             std::make_shared<StarBurstMaker>(services->scheduler, services->tweener, &services->sprites));
    };
    return std::make_unique<ScratchModule>(
        d.services, ScratchModels{scope->gameModel, scope->scratchRoundModel, exitButton, winEffect});
}

// For rooms whose constructor takes the shared services alone; a room that needs more gets its own
// maker.
template <class Module>
std::unique_ptr<GameModule> Make(GameRoomDeps& d) {
    return std::make_unique<Module>(d.services);
}

}  // namespace

const std::vector<GameRegistration>& GameRegistry() {
    // Built once, on the first call, so the returned reference stays valid and later calls cost
    // nothing.
    static const std::vector<GameRegistration> games = {
        {PuzzlePlans, MakePuzzle},
        {ScratchPlans, MakeScratch},
        {MazePlans, Make<MazeModule>},
        {MemoryPlans, Make<MemoryModule>},
        {PopitPlans, [](GameRoomDeps& d) { return std::make_unique<PopitModule>(d.services, d.audio.Settings().GameMusicOn); }},
        {NumbersPlans, Make<NumbersModule>},
    };
    return games;
}

std::vector<GamePlanRules> RegisteredPlans() {
    std::vector<GamePlanRules> plans;
    // Each plans() call returns a fresh vector that the loop keeps alive, so its rules can be
    // moved out without changing the table.
    for (auto& game : GameRegistry())
        for (auto& rules : game.plans()) plans.push_back(std::move(rules));
    return plans;
}

std::vector<std::unique_ptr<GameModule>> MakeGameModules(GameRoomDeps& deps) {
    std::vector<std::unique_ptr<GameModule>> modules;
    for (auto& game : GameRegistry()) modules.push_back(game.make(deps));
    return modules;
}

}  // namespace td
