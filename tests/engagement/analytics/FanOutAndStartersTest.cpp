/*
 * Checks the parts that join analytics backends together and start them. GameAnalyticsService
 * passes each call to its backends in list order, and MakeAnalytics chooses between logging and
 * that fan-out. GameAnalyticsStarter runs a list of starters and merges their answers into one
 * ready flag, which the tests drive by hand through ManualStarter or for real through the cloud
 * starter. The last test covers the scene component that sends an event configured on its node.
 * Calls are compared through a journal shared by the recording backends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engagement/analytics/AnalyticsEventHandlerComponent.h"
#include "engagement/analytics/AnalyticsInstaller.h"
#include "engagement/analytics/AnalyticsStarter.h"
#include "engagement/analytics/CloudAnalytics.h"
#include "engagement/analytics/GameAnalyticsService.h"
#include "engine/core/Log.h"
#include "engine/net/FakeHttpClient.h"
#include "tests/engagement/analytics/RecordingAnalytics.h"

namespace td {
namespace {

using testing::AnalyticsCall;
using testing::RecordingAnalytics;
using Lines = std::vector<std::string>;

std::vector<std::string> Backends(const std::vector<AnalyticsCall>& journal) {
    std::vector<std::string> names;
    // Each entry reads backend:operation:name. For a user call the last part is the user id, as in
    // cloud:user:u.
    for (auto& call : journal) names.push_back(call.backend + ":" + call.operation + ":" + call.name);
    return names;
}

TEST(GameAnalyticsServiceTest, EveryCallReachesEachBackendInListOrderWithTheSameArguments) {
    std::vector<AnalyticsCall> journal;
    // Both backends write to the same journal, so the order between them can be checked as well as
    // the calls to each.
    RecordingAnalytics cloud(journal, "cloud"), engine(journal, "engine");
    // The service is given pointers, so the backends are declared first and outlive it.
    GameAnalyticsService service({&cloud, &engine});
    const AnalyticsParameters parameters = {{"mode", std::string("Feed")}};

    service.TrackEvent("round_started");
    service.TrackEvent("game_mode_selected", parameters);
    service.SetUserId("u");
    EXPECT_EQ(Backends(journal),
              (Lines{"cloud:event:round_started", "engine:event:round_started", "cloud:event+params:game_mode_selected",
                     "engine:event+params:game_mode_selected", "cloud:user:u", "engine:user:u"}));
    // Entries 0 and 1 are the plain event, so 2 and 3 are the same parameterised call as heard by
    // cloud and engine.
    EXPECT_EQ(journal[2].parameters, parameters);
    EXPECT_EQ(journal[3].parameters, parameters);
}

TEST(GameAnalyticsServiceTest, AFailingBackendEndsTheLoopAndReachesTheCaller) {
    std::vector<AnalyticsCall> journal;
    RecordingAnalytics cloud(journal, "cloud"), engine(journal, "engine");
    GameAnalyticsService service({&cloud, &engine});
    cloud.throwNext = true;
    EXPECT_THROW(service.TrackEvent("a"), std::runtime_error);
    // The failing backend notes the call before it throws. The engine entry is absent because the
    // exception leaves the loop before its turn, so list order decides who misses an event.
    EXPECT_EQ(Backends(journal), (Lines{"cloud:event:a"}));
}

TEST(MakeAnalyticsTest, ADevelopmentBuildOnlyLogsAndNoBackendHearsAnything) {
    LogCapture log;
    std::vector<AnalyticsCall> journal;
    RecordingAnalytics cloud(journal, "cloud"), engine(journal, "engine");
    // With true, the events go to the log in the editor format and the two backends passed in are
    // left untouched.
    auto analytics = MakeAnalytics(true, cloud, engine);
    analytics->TrackEvent("round_started", AnalyticsParameters{{"title", std::string("Feed")}});
    analytics->TrackEvent("for_moms_shown");
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Lines(),
              (Lines{"GameAnalytics: event = 'round_started', params count = 1", "param #01 'title' = 'Feed'",
                     std::string(58, '-'), "GameAnalytics: event = 'for_moms_shown'"}));
}

TEST(MakeAnalyticsTest, AReleaseBuildSendsToCloudThenEngine) {
    LogCapture log;
    std::vector<AnalyticsCall> journal;
    RecordingAnalytics cloud(journal, "cloud"), engine(journal, "engine");
    auto analytics = MakeAnalytics(false, cloud, engine);
    analytics->TrackEvent("for_moms_shown");
    EXPECT_EQ(Backends(journal), (Lines{"cloud:event:for_moms_shown", "engine:event:for_moms_shown"}));
    EXPECT_TRUE(log.Lines().empty());
}

// A starter the test reports for.
class ManualStarter final : public IAnalyticsStarter {
public:
    explicit ManualStarter(std::string name) : _name(std::move(name)) {}
    Observable<bool> Initialize() override { return _result.AsObservable(); }
    std::string Name() const override { return _name; }
    // Sends one result and then completes, as a starter that has finished would. It must be called
    // after Start, because a subject passes values on to those already subscribed.
    void Report(bool ready) {
        _result.OnNext(ready);
        _result.OnCompleted();
    }
    // Finishes without a value, which lets a test tell no answer apart from an answer of false.
    void CompleteEmpty() { _result.OnCompleted(); }

private:
    std::string _name;
    Subject<bool> _result;
};

struct StarterRun {
    // Stays empty until a result arrives, so "not yet" and "not ready" remain distinct in the
    // checks.
    std::optional<bool> result;
    bool completed = false;
    // Held here so that it lasts as long as the run. As the last member it is destroyed first,
    // before the fields its callbacks write to.
    Subscription subscription;
};

void Start(IAnalyticsStarter& starter, StarterRun& run) {
    // The callbacks refer to run itself, so it must stay where it is while subscribed. A starter
    // that answers at once calls them inside Subscribe, before the subscription is stored.
    run.subscription =
        starter.Initialize().Subscribe([&run](bool r) { run.result = r; }, {}, [&run] { run.completed = true; });
}

TEST(GameAnalyticsStarterTest, WithNoStartersItIsReadyAtOnce) {
    LogCapture log;
    GameAnalyticsStarter starter({});
    StarterRun run;
    Start(starter, run);
    // With nothing to wait for, nothing can be unready, so the merged answer is true. An empty
    // optional would fail this comparison, so it also proves that a result was sent.
    EXPECT_EQ(run.result, true);
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(log.Lines(), Lines{"--- Start init all analytics system"});
}

TEST(GameAnalyticsStarterTest, TheResultWaitsForAllAndIsTrueOnlyWhenAllAreReady) {
    struct Case {
        bool first, second, expected;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.first << test.second);
        LogCapture log;
        auto a = std::make_unique<ManualStarter>("AStarter");
        auto b = std::make_unique<ManualStarter>("BStarter");
        // The references are taken before ownership moves into the list. Moving a unique_ptr
        // leaves the object in place, so they stay valid while the starter owns them.
        ManualStarter& first = *a;
        ManualStarter& second = *b;
        std::vector<std::unique_ptr<IAnalyticsStarter>> starters;
        starters.push_back(std::move(a));
        starters.push_back(std::move(b));
        GameAnalyticsStarter starter(std::move(starters));
        StarterRun run;
        Start(starter, run);

        first.Report(test.first);
        // This tests whether a result is present, not its value. An early false from the first
        // starter must not settle the outcome either, as the cases beginning with false show.
        EXPECT_FALSE(run.result) << "one starter is still running";
        second.Report(test.second);
        EXPECT_EQ(run.result, test.expected);
        EXPECT_TRUE(run.completed);
        auto name = [](bool r) { return r ? "True" : "False"; };
        // Both start lines come before either end line, so the second starter is launched without
        // waiting for the first. End lines follow the order in which results arrive.
        EXPECT_EQ(log.Lines(), (Lines{
                                   "--- Start init all analytics system",
                                   "Start initialize analytics system = 'AStarter'",
                                   "Start initialize analytics system = 'BStarter'",
                                   std::string("End initialize analytics system, result = '") + name(test.first) +
                                       "', system = 'AStarter'",
                                   std::string("End initialize analytics system, result = '") + name(test.second) +
                                       "', system = 'BStarter'",
                               }));
    }
}

TEST(GameAnalyticsStarterTest, AStarterThatGivesNoResultCountsAsNotReady) {
    auto a = std::make_unique<ManualStarter>("AStarter");
    ManualStarter& only = *a;
    std::vector<std::unique_ptr<IAnalyticsStarter>> starters;
    starters.push_back(std::move(a));
    GameAnalyticsStarter starter(std::move(starters));
    StarterRun run;
    Start(starter, run);
    // Completion alone must still produce an answer. Without a fallback to false, whoever waits on
    // the merged result would never get a value.
    only.CompleteEmpty();
    EXPECT_EQ(run.result, false);
    EXPECT_TRUE(run.completed);
}

TEST(CloudAnalyticsStarterTest, ReadyOnlyWithAnHttpsCollector) {
    struct Case {
        const char* url;
        bool ready;
        size_t errors;
        const char* line;
    };
    // An empty URL and a plain http one both give not ready, but only the latter counts as an
    // error, since having no URL is an ordinary setup.
    const Case cases[] = {
        {"https://collector.example/v1", true, 0, "CloudAnalytics: dependency check succeeded"},
        {"", false, 0, "CloudAnalytics: no collector URL configured, nothing is sent"},
        {"http://collector.example/v1", false, 1,
         "CloudAnalytics: could not resolve all dependencies: InvalidCollectorUrl"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.url);
        LogCapture log;
        FrameScheduler clock;
        FakeHttpClient http;
        CloudAnalyticsOptions options;
        options.collectorUrl = test.url;
        CloudAnalytics cloud(http, clock, options);
        auto starter = MakeAnalyticsStarter(cloud);
        StarterRun run;
        // The result can be checked straight after this call, with no clock tick, because the
        // check looks at the backend's configuration and waits for no answer.
        Start(*starter, run);
        EXPECT_EQ(run.result, test.ready);
        EXPECT_TRUE(run.completed);
        EXPECT_TRUE(log.Contains(test.line));
        EXPECT_TRUE(log.Contains(std::string("End initialize analytics system, result = '") +
                                 (test.ready ? "True" : "False") + "', system = 'CloudAnalyticsStarter'"));
        EXPECT_EQ(log.Count(LogLevel::Error), test.errors);
        EXPECT_TRUE(http.Requests().empty()) << "the check itself sends nothing";
    }
}

TEST(AnalyticsEventHandlerComponentTest, SendsTheEventSetUpOnItsNode) {
    std::vector<AnalyticsCall> journal;
    RecordingAnalytics analytics(journal);
    Node node("RateButton");
    auto& handler = node.AddComponent<AnalyticsEventHandlerComponent>();
    handler.Init(analytics);
    handler.SetEventName("RateUs_rated");

    // No parameter name is set yet, so this sends the plain event. Once the name and value are
    // set, the same call sends them along.
    handler.Track();
    handler.SetParameterName("VALUE");
    handler.SetValue("5");
    handler.Track();
    // An event named in the call replaces the configured one and goes out without parameters,
    // although VALUE is still set on the component.
    handler.TrackEvent("RateUs_canceled");

    EXPECT_EQ(Backends(journal), (Lines{"recorder:event:RateUs_rated", "recorder:event+params:RateUs_rated",
                                        "recorder:event:RateUs_canceled"}));
    // The value is sent as the text "5", not as a number, because SetValue was given a string.
    EXPECT_EQ(journal[1].parameters, (AnalyticsParameters{{"VALUE", std::string("5")}}));
}

}  // namespace
}  // namespace td
