/*
 * Logs the system language, starts the analytics and, once that start has completed with a value,
 * sends a language event on a first start. Initialize sets up the chain and its completion handler
 * calls ReportLanguageOnFirstStart, so the event cannot precede the start.
 */
#include "app/Bootstrap.h"

#include "engagement/analytics/FirstAppStartTime.h"
#include "engine/core/Log.h"

namespace td {

Bootstrap::Bootstrap(IAnalyticsService& analytics, IAnalyticsStarter& starter, IPreferences& preferences,
                     const Localization& localization, std::string systemLanguage)
    : _analytics(analytics),
      _starter(starter),
      _preferences(preferences),
      _localization(localization),
      _systemLanguage(std::move(systemLanguage)) {}

void Bootstrap::Initialize() {
    Log::Info("SYSTEM LANGUAGE IS '{}'", _systemLanguage);
    // Shared by two callbacks that outlive this call. It records that a value arrived, not which
    // one: a start that yields false still counts, one that completes empty does not.
    auto got = std::make_shared<bool>(false);
    _start = _starter.Initialize().Subscribe(
        [got](bool) { *got = true; },
        [](const std::exception_ptr&) {},  // a failed start ends the chain
        [this, got] {
            if (*got) ReportLanguageOnFirstStart();
        });
}

void Bootstrap::ReportLanguageOnFirstStart() {
    // Reached only after a completed start, so a failed one never gets to the first-start check.
    if (!CheckFirstStart(_preferences)) return;
    const std::string code = _localization.CurrentLanguage().Value();
    // Read at completion, so a language switched since Initialize is the one reported.
    AnalyticsParameters parameters{{"engine_language", _systemLanguage},
                                   {"loc_language", _localization.CurrentLanguageName()},
                                   {"loc_language_code", code},
                                   {"loc_language_region", _localization.Region()},
                                   {"loc_language_culture", _localization.Culture()}};
    _analytics.TrackEvent(GameAnalyticsEventNames::LanguageInfo, parameters);
}

AssetBundleWarmup::AssetBundleWarmup(const IAssetLoader<Sprite>& sprites) {
    static constexpr std::pair<const char*, const char*> pictures[] = {
        {"general", "food_1"}, {"farm", "farm_1"}, {"dinosaurs", "d1"}, {"africa", "africa_1"}};
    // The sprite itself is ignored here; the subscriptions are kept in _loads.
    for (auto [group, key] : pictures)
        _loads += sprites.LoadPrefabObservable(group, key).Subscribe([](const std::shared_ptr<Sprite>&) {});
}

}  // namespace td
