/*
 * Forwards three sources to the analytics service as events with text parameters. The constructor
 * subscribes to the menu's game type, to RoundStartedSignal on the bus and to the model's Starting
 * events; each handler builds its own dictionary and calls TrackEvent directly, with no state
 * shared between them. The handlers capture `this`, so the subscriptions must end with the object
 * that holds them.
 */
#include "engagement/analytics/AnalyticsEventHandler.h"

#include <optional>
#include <string>

namespace td {

AnalyticsEventHandler::AnalyticsEventHandler(IAnalyticsService& analytics, const MenuModel& menuModel,
                                             const GameModel& gameModel, const SignalBus& signalBus)
    : _analytics(analytics) {
    // The value does not notify a repeat, and the top level (none) sends nothing.
    _subscriptions += menuModel.GameType.Subscribe([this](const std::optional<GameType>& type) {
        if (!type) return;
        _analytics.TrackEvent(GameAnalyticsEventNames::GameModeSelected,
                              AnalyticsParameters{{"mode", std::string(ToString(*type))}});
    });
    _subscriptions += signalBus.Subscribe<RoundStartedSignal>([this](const RoundStartedSignal& signal) {
        _analytics.TrackEvent(GameAnalyticsEventNames::RoundStarted,
                              AnalyticsParameters{{"title", std::string(ToString(signal.Title))}});
    });
    _subscriptions += gameModel.GameEventsObservable()
                          .Where([](const GameEventArgs& e) { return e.EventType == GameEventType::Starting; })
                          .Subscribe([this](const GameEventArgs& e) {
                              // The set_name key is present in every such event, as an empty
                              // string when no element set is given.
                              _analytics.TrackEvent(GameAnalyticsEventNames::GameModeStarted,
                                                    AnalyticsParameters{{"mode", std::string(ToString(e.GameType))},
                                                                        {"set_name", e.ElementSetId.value_or("")}});
                          });
}

}  // namespace td
