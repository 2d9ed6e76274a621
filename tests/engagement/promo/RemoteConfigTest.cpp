/*
 * Pins down how remote values are fetched, checked, activated and read, using an HTTP client
 * answered by hand and a clock moved by hand. Start subscribes to a fetch and records what comes
 * out of it; the test then answers the request or lets time pass, and looks at both the record and
 * the config. Values go through two stages: a fetch only holds them ready, and activation makes
 * the getters return them, with the defaults as fallback. A failed fetch reports its reason and
 * leaves the active values alone.
 */
#include <gtest/gtest.h>

#include "engagement/promo/RemoteConfig.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "tests/engagement/promo/PromoTestSupport.h"

namespace td::testing {
namespace {

// What one fetch delivered.
struct Outcome {
    // After FetchAndActivate a single false means the fetch ended well but changed nothing, while
    // an empty list means that no result came through at all.
    std::vector<bool> values;
    bool completed = false;
    std::string error;  // empty: none
};

// The config is not a member, because tests choose its address at construction and one of them
// ends its life early.
class RemoteConfigTest : public ::testing::Test {
protected:
    // Subscribes and keeps the outcome readable after later answers.
    std::shared_ptr<Outcome> Start(Observable<bool> fetch) {
        // Shared by the caller and the callbacks, so tests that ignore the returned pointer still
        // leave the callbacks a live object to write to.
        auto outcome = std::make_shared<Outcome>();
        // Held by the fixture, so the subscription outlives this call.
        keep += fetch.Subscribe([outcome](bool v) { outcome->values.push_back(v); },
                                [outcome](std::exception_ptr e) {
                                    // An exception_ptr cannot be inspected directly; rethrowing it
                                    // is the way to get at the message.
                                    try {
                                        std::rethrow_exception(e);
                                    } catch (const std::exception& x) {
                                        outcome->error = x.what();
                                    }
                                },
                                [outcome] { outcome->completed = true; });
        return outcome;
    }
    FrameScheduler clock;
    ManualHttpClient http;
    Subscriptions keep;
};

TEST_F(RemoteConfigTest, WithoutAnHttpsAddressNothingIsSentAndEveryReadGivesItsDefault) {
    const char* urls[] = {"", "http://config.example.org/tumbledew.json", "ftp://config.example.org/x"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        LogCapture log;
        RemoteConfig config(&http, clock, url);
        EXPECT_FALSE(config.IsEnabled());
        config.SetDefaults({{"flag", true}, {"count", std::int64_t{2}}});
        auto outcome = Start(config.FetchAndActivate());
        // A minute passes so that a request or timeout started by mistake would have time to show
        // up.
        clock.Advance(60);
        EXPECT_EQ(outcome->values, std::vector<bool>{false});
        EXPECT_TRUE(outcome->completed) << "an empty fetch, not a failure";
        EXPECT_TRUE(config.GetBool("flag"));
        EXPECT_EQ(config.GetLong("count"), 2);
        EXPECT_EQ(config.GetLong("missing"), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), *url == 0 ? 0u : 1u) << "a refused address is told about";
    }
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(RemoteConfigTest, AsksTheConfiguredAddressWithItsTimeout) {
    RemoteConfig config(&http, clock, ConfigUrl);
    // The first number is the timeout and the second the minimum interval between fetches, both in
    // milliseconds: 4500 must reach the request as 4.5 seconds. An interval of 0 lets every fetch
    // go out.
    config.SetConfigSettings({4500, 0});
    auto outcome = Start(config.Fetch());
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].method, "GET");
    EXPECT_EQ(http.sent[0].url, ConfigUrl);
    EXPECT_DOUBLE_EQ(http.sent[0].timeoutSeconds, 4.5);
}

TEST_F(RemoteConfigTest, FetchedValuesCountOnlyOnceActivated) {
    RemoteConfig config(&http, clock, ConfigUrl);
    config.SetDefaults({{"flag", false}, {"count", std::int64_t{2}}});
    auto outcome = Start(config.Fetch());
    http.AnswerJson(R"({"flag": true, "count": 7, "ratio": 0.25, "name": "Quillobard"})");
    EXPECT_EQ(outcome->values, std::vector<bool>{true});
    EXPECT_TRUE(outcome->completed);
    EXPECT_FALSE(config.GetBool("flag")) << "not active yet";

    // Moves the waiting values over in one go, which leaves nothing for the second call further
    // down.
    EXPECT_TRUE(config.Activate());
    EXPECT_TRUE(config.GetBool("flag"));
    EXPECT_EQ(config.GetLong("count"), 7);
    EXPECT_DOUBLE_EQ(config.GetDouble("ratio"), 0.25);
    EXPECT_DOUBLE_EQ(config.GetDouble("count"), 7.0) << "an integer reads as a number";
    EXPECT_EQ(config.GetString("name"), "Quillobard");
    EXPECT_FALSE(config.Activate()) << "nothing new to activate";
}

TEST_F(RemoteConfigTest, FetchAndActivateTellsWhetherTheValuesChanged) {
    RemoteConfig config(&http, clock, ConfigUrl);
    // With an interval of 0 all three fetches send a request although the clock never moves. A
    // longer one would hold back the second and third.
    config.SetConfigSettings({1000, 0});
    auto first = Start(config.FetchAndActivate());
    http.AnswerJson(R"({"flag": true})");
    auto same = Start(config.FetchAndActivate());
    // The same content again: a request was sent and answered, yet the result is false because the
    // active values stay equal.
    http.AnswerJson(R"({"flag": true})");
    auto changed = Start(config.FetchAndActivate());
    http.AnswerJson(R"({"flag": false})");
    EXPECT_EQ(first->values, std::vector<bool>{true});
    EXPECT_EQ(same->values, std::vector<bool>{false});
    EXPECT_EQ(changed->values, std::vector<bool>{true});
    EXPECT_FALSE(config.GetBool("flag"));
}

TEST_F(RemoteConfigTest, WithinTheMinimumIntervalTheLastDocumentStays) {
    struct Case {
        std::int64_t intervalMillis;
        double secondFetchAfter;
        bool sendsAgain;
    };
    // With 60,000 ms, a fetch after 30 s is held back and one after 61 s goes out. With 0, even an
    // immediate second fetch is sent.
    const Case cases[] = {{60'000, 30, false}, {60'000, 61, true}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intervalMillis);
        // A client and a clock of its own for each case, so the count of requests and the elapsed
        // time start from zero.
        ManualHttpClient client;
        FrameScheduler time;
        RemoteConfig config(&client, time, ConfigUrl);
        config.SetConfigSettings({1000, c.intervalMillis});
        Start(config.FetchAndActivate());
        client.AnswerJson(R"({"flag": true})");
        time.Advance(c.secondFetchAfter);
        auto second = Start(config.FetchAndActivate());
        EXPECT_EQ(client.sent.size(), c.sendsAgain ? 2u : 1u);
        if (!c.sendsAgain) {
            // A fetch that is held back still ends normally, with one false and a completion, so
            // callers waiting for it are not left hanging.
            EXPECT_EQ(second->values, std::vector<bool>{false});
            EXPECT_TRUE(second->completed);
        }
        EXPECT_TRUE(config.GetBool("flag"));
    }
}

TEST_F(RemoteConfigTest, AFailedFetchBringsNothingAndKeepsTheActiveValues) {
    struct Case {
        const char* name;
        HttpResponse response;
    };
    // The fields are status, body and transport error. The first three cases fail before the body
    // matters; the others arrive with status 200 and fail on their content. In the last one the
    // text around the padding adds 11 bytes, which puts the document just over the limit.
    const Case cases[] = {
        {"server error", {500, R"({"flag": false})", ""}},
        {"not found", {404, "", ""}},
        {"no network", {0, "", "Could not resolve host"}},
        {"malformed JSON", {200, R"({"flag": fal)", ""}},
        {"not an object", {200, R"([{"flag": false}])", ""}},
        {"a bare text", {200, R"("flag")", ""}},
        {"too big", {200, "{\"pad\": \"" + std::string(RemoteConfig::MaxDocumentBytes, 'x') + "\"}", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualHttpClient client;
        FrameScheduler time;
        RemoteConfig config(&client, time, ConfigUrl);
        config.SetConfigSettings({1000, 0});
        Start(config.FetchAndActivate());
        // Makes true the active value first, so a false taken over from one of the bad answers
        // would be noticed.
        client.AnswerJson(R"({"flag": true})");

        LogCapture log;
        auto failed = Start(config.FetchAndActivate());
        client.Answer(c.response);
        EXPECT_TRUE(failed->values.empty());
        EXPECT_FALSE(failed->error.empty()) << "the reason goes to the caller";
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "outside input is not our error";
        EXPECT_TRUE(config.GetBool("flag")) << "the values from before stay active";
    }
}

TEST_F(RemoteConfigTest, ValuesOfTheWrongTypeAreLoggedAndTheDefaultsUsed) {
    RemoteConfig config(&http, clock, ConfigUrl);
    config.SetDefaults({{"flag", true}, {"count", std::int64_t{2}}, {"name", std::string("none")}});
    LogCapture log;
    Start(config.FetchAndActivate());
    // Two kinds of mismatch: nested, list and nothing are turned away on arrival, while flag,
    // count and name are plain values and can only be found wrong when a getter asks for another
    // type.
    http.AnswerJson(R"({"flag": "yes", "count": 2.5, "name": 7, "nested": {"a": 1}, "list": [1], "nothing": null})");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u) << "nested, list and nothing are not plain values";

    // Cleared so that the warnings given on reading are counted apart from those given on arrival.
    log.Clear();
    EXPECT_TRUE(config.GetBool("flag"));
    EXPECT_EQ(config.GetLong("count"), 2);
    EXPECT_EQ(config.GetString("name"), "none");
    // Was dropped on arrival and has no default, so it reads as missing and adds no warning. That
    // is why the count below is three after four reads.
    EXPECT_EQ(config.GetLong("nested"), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u) << "each wrong type is told about";
}

TEST_F(RemoteConfigTest, AFetchWithoutAnAnswerEndsAtItsTimeout) {
    RemoteConfig config(&http, clock, ConfigUrl);
    config.SetConfigSettings({5000, 0});
    LogCapture log;
    auto outcome = Start(config.FetchAndActivate());
    // The timeout is 5000 ms: 4.9 s is still inside it, and the next step reaches 5.1 s.
    clock.Advance(4.9);
    EXPECT_TRUE(outcome->error.empty());
    clock.Advance(0.2);
    EXPECT_EQ(outcome->error, "timed out");
    http.AnswerJson(R"({"flag": true})");  // too late
    EXPECT_FALSE(config.GetBool("flag"));
    EXPECT_TRUE(outcome->values.empty());
}

TEST_F(RemoteConfigTest, AnAnswerAfterTheConfigIsGoneIsDropped) {
    // Declared outside the block so it can still be read once the config is gone.
    std::shared_ptr<Outcome> outcome;
    {
        RemoteConfig config(&http, clock, ConfigUrl);
        outcome = Start(config.FetchAndActivate());
    }
    // The client still holds the request, so both this answer and the clock get a chance to call
    // back into the destroyed config, and neither may.
    http.AnswerJson(R"({"flag": true})");
    clock.Advance(60);
    EXPECT_TRUE(outcome->values.empty());
    EXPECT_TRUE(outcome->error.empty()) << "no late timeout either";
}

TEST_F(RemoteConfigTest, RefusesSettingsThatMakeNoSense) {
    RemoteConfig config(&http, clock, ConfigUrl);
    // The timeout must be above zero and the interval must not be negative; an interval of zero is
    // valid and used by other tests here.
    EXPECT_THROW(config.SetConfigSettings({0, 0}), ArgumentOutOfRangeException);
    EXPECT_THROW(config.SetConfigSettings({1000, -1}), ArgumentOutOfRangeException);
    // A refused call changes nothing, so the default timeout is still in force after two throws.
    EXPECT_EQ(config.ConfigSettings().fetchTimeoutMillis, RemoteConfigSettings::DefaultFetchTimeoutMillis);
}

}  // namespace
}  // namespace td::testing
