/*
 * Starts analytics backends and reduces their answers to one bool. GameAnalyticsStarter wraps the
 * observable of each child with start and end log lines, joins them with WhenAll and emits whether
 * all reported true. CloudAnalyticsStarter contacts nobody: it reads the status CloudAnalytics
 * already holds and reports that. Both do their work inside Create, on subscription, so calling
 * Initialize without subscribing checks nothing.
 */
#include "engagement/analytics/AnalyticsStarter.h"

#include <algorithm>
#include <utility>

#include "engagement/analytics/CloudAnalytics.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {
const char* BoolName(bool value) { return value ? "True" : "False"; }
}  // namespace

GameAnalyticsStarter::GameAnalyticsStarter(std::vector<std::unique_ptr<IAnalyticsStarter>> starters)
    : _starters(std::move(starters)) {
    // Initialize dereferences each entry without looking, so a null must be stopped here.
    for (auto& starter : _starters) TD_ASSERT(starter != nullptr, "GameAnalyticsStarter takes starters, not nulls");
}

Observable<bool> GameAnalyticsStarter::Initialize() {
    std::vector<Observable<bool>> each;
    for (auto& starter : _starters) {
        Observable<bool> source = starter->Initialize();
        // Copied into the closure, so the log lines do not need the starter to give its name
        // again.
        std::string name = starter->Name();
        each.push_back(Observable<bool>::Create([source, name](const SinkPtr<bool>& out) {
            Log::Info("Start initialize analytics system = '" + name + "'");
            out->SetUpstream(source.Subscribe(
                [out, name](bool result) {
                    Log::Info("End initialize analytics system, result = '{0}', system = '{1}'", BoolName(result),
                              name);
                    out->Next(result);
                },
                Observable<bool>::ForwardError(out), Observable<bool>::ForwardCompleted(out)));
        }));
    }
    const size_t count = each.size();
    return Observable<bool>::Create([each, count](const SinkPtr<bool>& out) {
        Log::Info("--- Start init all analytics system");
        // A starter that completes without a result did not report true.
        out->SetUpstream(WhenAll(each)
                             .Select([count](const std::vector<bool>& results) {
                                 // The size test is needed because all_of looks only at results
                                 // that came: with two starters and a single true, it would pass,
                                 // but 1 != 2 gives false.
                                 return results.size() == count &&
                                        std::all_of(results.begin(), results.end(), [](bool r) { return r; });
                             })
                             .Subscribe([out](bool all) { out->Next(all); }, Observable<bool>::ForwardError(out),
                                        Observable<bool>::ForwardCompleted(out)));
    });
}

Observable<bool> CloudAnalyticsStarter::Initialize() {
    return Observable<bool>::Create([this](const SinkPtr<bool>& out) {
        // Read at subscription, so a collector URL set after this point does not change the result
        // until a new check runs.
        const CloudAnalyticsStatus status = _cloud.Status();
        switch (status) {
            case CloudAnalyticsStatus::Available: Log::Info("CloudAnalytics: dependency check succeeded"); break;
            case CloudAnalyticsStatus::NotConfigured:
                // The default: no collector is configured, so nothing leaves the device.
                Log::Info("CloudAnalytics: no collector URL configured, nothing is sent");
                break;
            default: Log::Error("CloudAnalytics: could not resolve all dependencies: {}", ToString(status)); break;
        }
        // A backend that cannot send is a false result, not an error, so a GameAnalyticsStarter
        // above still gets its answer and completes.
        _hasInstance = status == CloudAnalyticsStatus::Available;
        out->Next(_hasInstance);
        out->Completed();
    });
}

}  // namespace td
