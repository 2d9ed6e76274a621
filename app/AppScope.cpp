/*
 * Wires the long-lived objects together in one initializer list, handing the members built first
 * to the later ones by reference, then starts the game model once the whole graph exists.
 */
#include "app/AppScope.h"

#include <random>

namespace td {

namespace {
// Zero means "no seed given", so a run cannot ask for 0 itself; another value is passed on
// unchanged.
std::uint64_t SeedFrom(std::uint64_t seed) { return seed != 0 ? seed : std::random_device{}(); }
}  // namespace

// The header's declaration order decides when each member is built, not the order written here, so
// moving a declaration there can hand a later object a reference to something not yet constructed.
AppScope::AppScope(FrameScheduler& scheduler_, AppScopeOptions options)
    : scheduler(scheduler_),
      random(SeedFrom(options.randomSeed)),
      speech(std::make_unique<SilentSpeechService>(scheduler)),
      analytics(options.makeAnalytics ? options.makeAnalytics() : std::make_unique<GameAnalyticsEditorMock>()),
      backButtonSource(options.backKeyReleasedThisFrame
                           ? std::unique_ptr<IBackButtonInputSource>(std::make_unique<BackButtonAndroidAndWebGlSource>(
                                 scheduler, options.backKeyReleasedThisFrame))
                           : std::make_unique<BackButtonEditorProvider>()),
      backButtonService(*backButtonSource),
      coloredElementLogic(scheduler),
      dropZoneModelFactory(dropZoneCache),
      puzzleRoundModel(checkerFactory, signalBus, coloredElementLogic, draggableElementModel, random, scheduler),
      scratchRoundModel(signalBus, random, scheduler),
      roundModelFactory(puzzleRoundModel, scratchRoundModel),
      gameModel(elementProvider, setProvider, signalBus, roundModelFactory, scheduler) {
    gameModel.Initialize();
}

}  // namespace td
