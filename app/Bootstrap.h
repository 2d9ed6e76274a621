#pragma once
// Start-up bookkeeping: the device's language in the log, the analytics backends started, and on the
// first start the language report. This app has no online services of an engine to wait for; their
// step succeeds at once.
#include <string>

#include "engagement/Analytics.h"
#include "engagement/analytics/AnalyticsStarter.h"
#include "engine/core/Preferences.h"
#include "content/AssetLoader.h"
#include "engine/scene/Graphics.h"
#include "engine/localization/Localization.h"

namespace td {

class Bootstrap {
public:
    Bootstrap(IAnalyticsService& analytics, IAnalyticsStarter& starter, IPreferences& preferences,
              const Localization& localization, std::string systemLanguage);
    void Initialize();

private:
    void ReportLanguageOnFirstStart();

    IAnalyticsService& _analytics;
    IAnalyticsStarter& _starter;
    IPreferences& _preferences;
    const Localization& _localization;
    std::string _systemLanguage;
    Subscription _start;
};

// Early loads of four pictures, so the menu's first cards do not wait on a cold disk.
class AssetBundleWarmup {
public:
    explicit AssetBundleWarmup(const IAssetLoader<Sprite>& sprites);

private:
    Subscriptions _loads;
};

}  // namespace td
