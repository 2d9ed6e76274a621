#pragma once
// The application scope: every long-lived service and model, made once in a fixed order.
// Members are declared in construction order; they are destroyed in reverse.
#include <functional>
#include <memory>

#include "app/RoundModelCustomFactory.h"
#include "audio/SpeechService.h"
#include "content/GameElementProviders.h"
#include "core/GameModel.h"
#include "engagement/Analytics.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "engine/localization/Localization.h"
#include "engine/ui/BackButtonService.h"
#include "games/puzzle/CheckerFactory.h"
#include "games/puzzle/ColoredElementLogic.h"
#include "games/puzzle/DragAndDropModels.h"
#include "games/puzzle/PuzzleGameRoundModel.h"
#include "games/scratch/ScratchRoundModel.h"

namespace td {

// The bus with the eight game signals declared, in their fixed order.
struct GameSignalBus : SignalBus {
    GameSignalBus() { DeclareGameSignals(*this); }
};

struct AppScopeOptions {
    std::uint64_t randomSeed = 0;  // 0: seeded from the device
    bool developmentBuild = false;
    // Where the back key comes from; none: the development button only.
    std::function<bool()> backKeyReleasedThisFrame;
    // The analytics every part reports to; none: the log.
    std::function<std::unique_ptr<IAnalyticsService>()> makeAnalytics;
};

class AppScope {
public:
    AppScope(FrameScheduler& scheduler, AppScopeOptions options = {});
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    FrameScheduler& scheduler;
    Random random;
    GameSignalBus signalBus;  // declared before anything subscribes
    Localization localization;
    std::unique_ptr<ISpeechService> speech;
    std::unique_ptr<IAnalyticsService> analytics;
    GameElementSetProviderMock setProvider;
    GameElementProviderMock elementProvider;
    CheckerFactory checkerFactory;
    std::unique_ptr<IBackButtonInputSource> backButtonSource;
    BackButtonService backButtonService;
    ColoredElementLogic coloredElementLogic;
    DraggableElementModel draggableElementModel;
    DropZoneCache dropZoneCache;
    DropZoneModelFactory dropZoneModelFactory;
    PuzzleGameRoundModel puzzleRoundModel;
    ScratchRoundModel scratchRoundModel;
    RoundModelCustomFactory roundModelFactory;
    GameModel gameModel;
};

}  // namespace td
