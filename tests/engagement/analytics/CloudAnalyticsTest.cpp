/*
 * Checks how CloudAnalytics queues events, groups them into JSON batches and posts them to a
 * collector. Tests track events, move a frame clock to trigger timed sends, and answer the
 * requests held by a FakeHttpClient. An answer takes effect on a later clock tick, because the
 * fixture pumps the HTTP client once per frame. The tests cover batch size, interval, retry waits,
 * queue limits, value conversion and refusal of bad input. Frame time drives the sending, while a
 * separate millisecond value stamps the events.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engagement/analytics/CloudAnalytics.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/net/FakeHttpClient.h"

namespace td {
namespace {

using Json = nlohmann::ordered_json;

const char* const kCollector = "https://collector.example/v1/events";

class CloudAnalyticsTest : public testing::Test {
protected:
    CloudAnalyticsOptions Options(std::string url = kCollector) {
        CloudAnalyticsOptions options;
        options.collectorUrl = std::move(url);
        return options;
    }
    std::unique_ptr<CloudAnalytics> Make(CloudAnalyticsOptions options) {
        // The time callback reads nowMs from the fixture at each call, so a test can change the
        // stamp between two events. Moving the frame clock does not change it.
        return std::make_unique<CloudAnalytics>(http, clock, std::move(options), [this] { return nowMs; });
    }
    // at() throws when there is no such request, so a wrong index fails the test instead of
    // reading past the end.
    Json Body(size_t request) const { return Json::parse(http.Requests().at(request).body); }
    std::vector<std::string> EventNames(size_t request) const {
        std::vector<std::string> names;
        // The body needs a name of its own. Looping over the events of a temporary would leave the
        // loop with a reference into an object already destroyed.
        const Json body = Body(request);
        for (auto& e : body["events"]) names.push_back(e["name"]);
        return names;
    }

    LogCapture log;
    FrameScheduler clock;
    FakeHttpClient http;
    // Answers given to the fake client are delivered by Update, which is why tests call Tick after
    // answering. Being declared after the clock and the client, the subscription ends before
    // either of them is destroyed.
    Subscription pump = clock.OnFrame([this](double) { http.Update(); });  // as the composition does
    std::int64_t nowMs = 1700000000000;
};

TEST_F(CloudAnalyticsTest, WithoutAUrlNothingIsSentAndOnlyTheNewestFewWait) {
    auto cloud = Make(CloudAnalyticsOptions{});
    EXPECT_EQ(cloud->Status(), CloudAnalyticsStatus::NotConfigured);
    // The queue holds 50 events without a URL. After 500 events the oldest 450 are gone and e450
    // to e499 remain.
    for (int i = 0; i < 500; ++i) cloud->TrackEvent("e" + std::to_string(i));
    cloud->Flush();
    clock.Advance(3600, 0.5);
    EXPECT_TRUE(http.Requests().empty());
    EXPECT_EQ(cloud->QueuedCount(), 50u);
    EXPECT_EQ(cloud->DroppedCount(), 450u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "no URL is the default, not a fault";

    // A URL from remote configuration later gets the newest events.
    cloud->SetCollectorUrl(kCollector);
    // Just past the 30-second interval. Of the 50 waiting events a single batch of 20 goes out,
    // e450 to e469, and the rest wait because that request has not been answered.
    clock.Advance(30.1);
    ASSERT_EQ(http.Requests().size(), 1u);
    auto names = EventNames(0);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "e450");
    EXPECT_EQ(names.back(), "e469");
}

TEST_F(CloudAnalyticsTest, AFullBatchGoesAtOnceAndAPartialOneAfterTheInterval) {
    auto cloud = Make(Options());
    for (int i = 0; i < 19; ++i) cloud->TrackEvent("e" + std::to_string(i));
    EXPECT_TRUE(http.Requests().empty());
    // The twentieth event fills the batch and sends it within this call, with no clock movement.
    cloud->TrackEvent("e19");
    ASSERT_EQ(http.Requests().size(), 1u);
    EXPECT_EQ(EventNames(0).size(), 20u);

    // While a batch is in flight nothing else goes out.
    for (int i = 20; i < 23; ++i) cloud->TrackEvent("e" + std::to_string(i));
    clock.Advance(60);
    EXPECT_EQ(http.Requests().size(), 1u);

    http.AnswerNextOk();
    // Delivers the answer, which removes the 20 sent events and leaves the three tracked
    // meanwhile. The interval starts afresh here: 29.9 seconds is still too early, and the further
    // 0.2 passes 30.
    clock.Tick(0.01);
    EXPECT_EQ(cloud->QueuedCount(), 3u);
    clock.Advance(29.9);
    EXPECT_EQ(http.Requests().size(), 1u);
    clock.Advance(0.2);
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(EventNames(1), (std::vector<std::string>{"e20", "e21", "e22"}));
}

TEST_F(CloudAnalyticsTest, TheBodyHoldsTheBatchAndNothingAboutTheDevice) {
    auto cloud = Make(Options());
    cloud->TrackEvent("for_moms_shown");
    // Shows that the stamp is taken when an event is tracked, not when it is flushed: the first
    // keeps ...000 and the later two get ...005.
    nowMs += 5;
    cloud->TrackEvent("game_mode_started", AnalyticsParameters{{"mode", std::string("Shadows")},
                                                               {"set_name", std::string("element_set_4")}});
    // An empty parameter list is sent as an empty "params" object, while the overload without
    // parameters leaves the key out.
    cloud->TrackEvent("thanks_popup_review_shown", AnalyticsParameters{});
    cloud->Flush();

    ASSERT_EQ(http.Requests().size(), 1u);
    const HttpRequest& request = http.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, kCollector);
    EXPECT_EQ(request.headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
    const Json expected = Json::parse(R"({"schema":1,"app":"tumbledew","events":[
        {"name":"for_moms_shown","time_ms":1700000000000},
        {"name":"game_mode_started","time_ms":1700000000005,"params":{"mode":"Shadows","set_name":"element_set_4"}},
        {"name":"thanks_popup_review_shown","time_ms":1700000000005,"params":{}}]})");
    EXPECT_EQ(Body(0), expected) << Body(0).dump(2);
    EXPECT_EQ(Body(0)["events"][1]["params"].begin().key(), "mode") << "keys keep the order given";
}

TEST_F(CloudAnalyticsTest, TheUserIdIsExactlyWhatWasGiven) {
    auto cloud = Make(Options());
    cloud->SetUserId("parent-chosen-7");
    cloud->TrackEvent("round_started");
    cloud->Flush();
    Json body = Body(0);
    EXPECT_EQ(body["user_id"], "parent-chosen-7");
    // The four fields are schema, app, events and user_id. Counting them catches a field that was
    // added without the test naming it.
    EXPECT_EQ(body.size(), 4u) << body.dump();
}

TEST_F(CloudAnalyticsTest, ParameterValuesAreConvertedToTheCollectorsTypes) {
    struct Case {
        const char* what;
        AnalyticsValue value;
        Json expected;
        bool integer;
    };
    // The large int64 is one above 2 to the 53rd, which a double cannot hold, so a detour through
    // double would change its last digit. The byte 200 would turn negative if it were treated as a
    // signed 8-bit value.
    const Case cases[] = {
        {"true as text", true, "True", false},
        {"false as text", false, "False", false},
        {"int32 as an integer", std::int32_t{-7}, std::int64_t{-7}, true},
        {"byte as an integer", std::uint8_t{200}, std::int64_t{200}, true},
        {"int64 as an integer", std::int64_t{9007199254740993}, std::int64_t{9007199254740993}, true},
        {"float as a double", 1.5f, 1.5, false},
        {"double as a double", 0.25, 0.25, false},
        {"string as it is", std::string("Feed"), "Feed", false},
        {"empty string", std::string(), "", false},
    };
    auto cloud = Make(Options());
    // Nine events stay below the batch size of 20, so they leave together on Flush. They share a
    // name and are matched to their cases by position.
    for (const auto& test : cases) cloud->TrackEvent("e", AnalyticsParameters{{"VALUE", test.value}});
    cloud->Flush();
    ASSERT_EQ(http.Requests().size(), 1u);
    Json events = Body(0)["events"];
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Json& sent = events[i]["params"]["VALUE"];
        EXPECT_EQ(sent, cases[i].expected);
        // Read back, a positive whole number may come as unsigned; whole it must be.
        if (cases[i].integer)
            EXPECT_TRUE(sent.is_number_integer()) << sent.dump();
        else
            EXPECT_EQ(sent.type(), cases[i].expected.type()) << sent.dump();
    }
}

TEST_F(CloudAnalyticsTest, NoValueFailsTheWholeCallAndQueuesNothing) {
    auto cloud = Make(Options());
    // The valid pair comes first on purpose: it must not get the event queued with the bad pair
    // left out.
    const AnalyticsParameters parameters = {{"mode", std::string("Feed")}, {"broken", std::monostate{}}};
    try {
        cloud->TrackEvent("game_mode_selected", parameters);
        FAIL() << "a missing value must be refused";
    } catch (const ArgumentOutOfRangeException& e) {
        // The exception carries the parameter's key, not its value, since a missing value has
        // nothing to show.
        EXPECT_EQ(e.ActualValue(), "broken");
    }
    EXPECT_EQ(cloud->QueuedCount(), 0u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    const std::string line = log.Lines().back();
    const std::string ending = "can't cast parameter's value 'broken' = ''";
    // Guards the subtraction below, which would wrap around on a line shorter than the ending.
    // Only the ending is compared, so the text before it may vary.
    ASSERT_GE(line.size(), ending.size());
    EXPECT_EQ(line.substr(line.size() - ending.size()), ending);
}

TEST_F(CloudAnalyticsTest, FailuresAreRetriedWithAGrowingWait) {
    auto cloud = Make(Options());
    cloud->TrackEvent("a");
    clock.Advance(30.1);
    ASSERT_EQ(http.Requests().size(), 1u);

    // The wait doubles from the 30-second interval with each failure: 60, 120, 240, 480. The next
    // doubling would be 960, but the wait is capped at 600 and stays there.
    const double waits[] = {60, 120, 240, 480, 600, 600};
    for (double wait : waits) {
        SCOPED_TRACE(wait);
        const size_t sent = http.Requests().size();
        http.FailNext("Could not resolve host");
        clock.Tick(0.01);
        EXPECT_EQ(cloud->QueuedCount(), 1u);
        // Stops half a second short of the expected retry, then moves one second across it, so the
        // retry is pinned to within half a second either way.
        clock.Advance(wait - 0.5, 0.25);
        EXPECT_EQ(http.Requests().size(), sent) << "retried too early";
        clock.Advance(1.0, 0.25);
        ASSERT_EQ(http.Requests().size(), sent + 1) << "not retried";
    }
    http.AnswerNextOk();
    clock.Tick(0.01);
    EXPECT_EQ(cloud->QueuedCount(), 0u);

    // Back to the normal rhythm once the collector answers.
    cloud->TrackEvent("b");
    clock.Advance(30.1);
    EXPECT_EQ(EventNames(http.Requests().size() - 1), std::vector<std::string>{"b"});
}

TEST_F(CloudAnalyticsTest, OnlyFailuresWorthRetryingKeepTheBatch) {
    struct Case {
        int status;
        const char* error;
        bool kept;
    };
    // A refusal such as 400 or 413 would be repeated for the same body, so the batch is dropped
    // like a delivered one. Timeouts (408), rate limits (429), the server errors listed and a
    // failed connection (status 0) may pass, so the batch stays queued.
    const Case cases[] = {
        {200, "", false}, {204, "", false}, {400, "", false},
        {413, "", false}, {408, "", true},  {429, "", true},
        {500, "", true},  {503, "", true},  {0, "Connection refused", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.status);
        // A new backend for each case keeps the wait earned by one failure from delaying the next
        // case's send.
        auto cloud = Make(Options());
        cloud->TrackEvent("a");
        cloud->Flush();
        http.AnswerNext(HttpResponse{test.status, {}, test.error});
        clock.Tick(0.01);
        EXPECT_EQ(cloud->QueuedCount(), test.kept ? 1u : 0u);
    }
}

TEST_F(CloudAnalyticsTest, APlainHttpCollectorIsRefusedAndNothingIsSent) {
    auto cloud = Make(Options("http://collector.example/v1/events"));
    EXPECT_EQ(cloud->Status(), CloudAnalyticsStatus::InvalidCollectorUrl);
    EXPECT_TRUE(log.ContainsSubstring("only https addresses are sent"));
    cloud->TrackEvent("a");
    // Even an explicit Flush must not send to a refused address, and neither must the timer during
    // the two minutes below.
    cloud->Flush();
    clock.Advance(120, 0.5);
    EXPECT_TRUE(http.Requests().empty());
}

TEST_F(CloudAnalyticsTest, AnAnswerAfterTheBackendIsGoneIsIgnored) {
    auto cloud = Make(Options());
    cloud->TrackEvent("a");
    cloud->Flush();
    cloud.reset();
    http.FailNext("late");
    clock.Tick(0.01);  // must not touch the destroyed backend
    // No pending request means the late failure really was delivered, so the test did exercise the
    // callback after destruction.
    EXPECT_EQ(http.PendingCount(), 0u);
}

}  // namespace
}  // namespace td
