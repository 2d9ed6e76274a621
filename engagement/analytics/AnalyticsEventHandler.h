#pragma once
// Turns menu and game happenings into the three game analytics events: the game kind chosen in
// the menu, each drag-and-drop or scratch game start, and each round start of any game.
#include "core/GameModel.h"
#include "engagement/Analytics.h"
#include "engine/core/SignalBus.h"
#include "engine/core/Subscription.h"
#include "navigation/menu/MenuModel.h"

namespace td {

class AnalyticsEventHandler {
public:
    // Subscribes at once, for its own lifetime; the four outlive it.
    AnalyticsEventHandler(IAnalyticsService& analytics, const MenuModel& menuModel, const GameModel& gameModel,
                          const SignalBus& signalBus);
    AnalyticsEventHandler(const AnalyticsEventHandler&) = delete;
    AnalyticsEventHandler& operator=(const AnalyticsEventHandler&) = delete;

private:
    IAnalyticsService& _analytics;
    Subscriptions _subscriptions;
};

}  // namespace td
