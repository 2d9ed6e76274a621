#pragma once
// Starting the analytics backends that need it, before the first-start bookkeeping runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Observable.h"

namespace td {

class CloudAnalytics;

class IAnalyticsStarter {
public:
    virtual ~IAnalyticsStarter() = default;
    // Emits once whether the backend is ready, then completes.
    virtual Observable<bool> Initialize() = 0;
    // The name in the start-up log lines.
    virtual std::string Name() const = 0;
};

// Starts every starter of its list, in order, and emits true when all of them reported true.
class GameAnalyticsStarter final : public IAnalyticsStarter {
public:
    explicit GameAnalyticsStarter(std::vector<std::unique_ptr<IAnalyticsStarter>> starters);
    Observable<bool> Initialize() override;
    std::string Name() const override { return "GameAnalyticsStarter"; }

private:
    std::vector<std::unique_ptr<IAnalyticsStarter>> _starters;
};

// Checks that the cloud backend can send: true only with an https collector URL configured.
class CloudAnalyticsStarter final : public IAnalyticsStarter {
public:
    explicit CloudAnalyticsStarter(const CloudAnalytics& cloud) : _cloud(cloud) {}
    Observable<bool> Initialize() override;
    std::string Name() const override { return "CloudAnalyticsStarter"; }
    // Whether the last check found the backend able to send.
    bool HasInstance() const { return _hasInstance; }

private:
    const CloudAnalytics& _cloud;
    bool _hasInstance = false;
};

}  // namespace td
