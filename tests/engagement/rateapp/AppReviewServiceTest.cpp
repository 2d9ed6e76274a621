/*
 * Checks the services that lead a good rating out to the store page, together with the address
 * rule and the configuration they rest on. A store review is a cold stream: subscribing checks the
 * configured address, then asks the gate, then calls the opener, and the first step that fails
 * ends the stream with its LinkOutFailure. Gate and opener are fakes, so a test can stop between
 * steps and see that the later ones have not run. One test joins the service to the real rating
 * model.
 */
#include "engagement/rateapp/AppReviewService.h"

#include <gtest/gtest.h>

#include <optional>

#include "engagement/rateapp/RateAppModel.h"
#include "engine/core/Log.h"
#include "tests/engagement/rateapp/EngagementFakes.h"

namespace td::testing {
namespace {

constexpr const char* StorePage = "https://store.example/apps/tumbledew";

// What one review subscription ended in.
struct Outcome {
    int values = 0;
    bool completed = false;
    // Set for a known link-out failure, while an error of another kind raises otherError instead.
    // A case that expects success thus needs both to stay clear.
    std::optional<LinkOutFailure> failure;
    bool otherError = false;

    // The callbacks write through this, so the Outcome must outlive the subscription. Tests
    // declare it first, which means it is destroyed last.
    Subscription Watch(const Observable<Unit>& review) {
        return review.Subscribe([this] { ++values; },
                                [this](std::exception_ptr error) {
                                    failure = LinkOutFailureOf(error);
                                    otherError = !failure;
                                },
                                [this] { completed = true; });
    }
};

// The service comes last because it is built from the three members above it. The gate and opener
// functions point back into this rig, so a copy would go on calling the fakes of the original.
struct StoreRig {
    explicit StoreRig(std::string url) : Config(ConfigValues{{ConfigKeys::RateAppUrl, std::move(url)}}) {}
    ConfigProviderDesktop Config;
    FakeGate Gate;
    FakeUrlOpener Opener;
    StoreReviewService Service{Config, Gate.Asker(), Opener.Function()};
};

TEST(StoreReviewServiceTest, OpensTheConfiguredStorePageOnlyBehindAPassedGate) {
    struct Case {
        const char* name;
        std::string url;
        std::optional<bool> gateAnswer;  // nullopt: the gate must not even be asked
        bool opens;                      // what the system's opener reports
        std::optional<LinkOutFailure> failure;
        std::vector<std::string> opened;
    };
    // The cases follow the order of the checks: address, gate, opener. A page the system could not
    // open still appears in the opened list, because the fake opener records the address before it
    // reports the result.
    const Case cases[] = {
        {"nothing configured (the default)", "", std::nullopt, true, LinkOutFailure::NoUrl, {}},
        {"plain http", "http://store.example/app", std::nullopt, true, LinkOutFailure::NotHttps, {}},
        {"another scheme", "file:///etc/passwd", std::nullopt, true, LinkOutFailure::NotHttps, {}},
        {"a space smuggled in", "https://store.example/a b", std::nullopt, true, LinkOutFailure::NotHttps, {}},
        {"gate refused", StorePage, false, true, LinkOutFailure::GateRefused, {}},
        {"gate passed, page opened", StorePage, true, true, std::nullopt, {StorePage}},
        {"gate passed, the system could not open it", StorePage, true, false, LinkOutFailure::OpenFailed, {StorePage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig(c.url);
        rig.Opener.succeeds = c.opens;
        Outcome outcome;
        auto watching = outcome.Watch(rig.Service.RateApp());
        // Looks at whether the case holds an answer, not at what it is: a refusing gate holds
        // false and must still have been asked once.
        EXPECT_EQ(rig.Gate.asks, c.gateAnswer ? 1 : 0);
        if (c.gateAnswer) {
            EXPECT_TRUE(rig.Opener.opened.empty()) << "nothing opens before the gate answers";
            rig.Gate.Answer(*c.gateAnswer);
        }
        EXPECT_EQ(rig.Opener.opened, c.opened);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_FALSE(outcome.otherError);
        EXPECT_EQ(outcome.values, c.failure ? 0 : 1);
        // A review ends in one of two ways, a single value with completion or a failure, never
        // both.
        EXPECT_EQ(outcome.completed, !c.failure);
    }
}

TEST(StoreReviewServiceTest, EndingTheReviewWhileTheGateIsUpOpensNothing) {
    StoreRig rig(StorePage);
    Outcome outcome;
    auto watching = outcome.Watch(rig.Service.RateApp());
    ASSERT_TRUE(rig.Gate.IsWaiting());
    // Ending the review must also let go of the gate's channel, which the fake sees as having no
    // observer left.
    watching.Dispose();
    EXPECT_FALSE(rig.Gate.IsWaiting());
    // The fake still keeps its channel, so this late pass is delivered, but nobody is listening
    // any more.
    rig.Gate.Answer(true);
    EXPECT_TRUE(rig.Opener.opened.empty());
    EXPECT_EQ(outcome.values, 0);
}

TEST(StoreReviewServiceTest, EachSubscriptionIsItsOwnReview) {
    StoreRig rig(StorePage);
    const auto review = rig.Service.RateApp();
    EXPECT_EQ(rig.Gate.asks, 0) << "cold: nothing happens until subscribed";
    // The same stream is subscribed twice. A remembered answer would leave the gate at one ask in
    // the second round.
    for (int i = 1; i <= 2; ++i) {
        Outcome outcome;
        auto watching = outcome.Watch(review);
        rig.Gate.Answer(true);
        EXPECT_EQ(rig.Gate.asks, i);
        EXPECT_EQ(outcome.values, 1);
    }
    EXPECT_EQ(rig.Opener.opened.size(), 2u);
}

TEST(StoreReviewServiceTest, AGateThatEndsWithoutAnAnswerCountsAsRefused) {
    ConfigProviderDesktop config(ConfigValues{{ConfigKeys::RateAppUrl, StorePage}});
    FakeUrlOpener opener;
    // This gate completes without giving an answer. Unless that is turned into a refusal, the
    // review would end with neither a value nor a failure.
    StoreReviewService service(config, [] { return Observable<bool>::Empty(); }, opener.Function());
    Outcome outcome;
    auto watching = outcome.Watch(service.RateApp());
    EXPECT_EQ(outcome.failure, LinkOutFailure::GateRefused);
    EXPECT_TRUE(opener.opened.empty());
}

// The default configuration end to end: a five-star rating logs its way out and touches nothing.
TEST(StoreReviewServiceTest, WithNothingConfiguredAGoodRatingNeitherAsksTheGateNorOpensAnything) {
    ConfigProviderDesktop config;
    FakeGate gate;
    FakeUrlOpener opener;
    StoreReviewService service(config, gate.Asker(), opener.Function());
    RecordingAnalytics analytics;
    RateAppModel model(analytics, service);
    LogCapture log;
    // Index 4 is the fifth star, so the total is 5 and the model goes on to start a review.
    model.StarWithIndexSelected(4);
    model.Rate.Execute();
    // The address is checked before the gate, so with no page to open nobody is bothered with a
    // question. The model sees only a failed review and tracks it as not supported.
    EXPECT_EQ(gate.asks, 0);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(analytics.Names(), (std::vector<std::string>{"RateUs_rated", "review_not_supported_googleplay"}));
    EXPECT_TRUE(log.Contains("ReviewService: no page configured, nothing to open"));
}

TEST(EditorReviewServiceTest, SucceedsAtOnce) {
    EditorReviewService service;
    LogCapture log;
    Outcome outcome;
    // No gate and no page are involved: the value and the completion both arrive inside the
    // Subscribe call.
    auto watching = outcome.Watch(service.RateApp());
    EXPECT_EQ(outcome.values, 1);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(log.Count(LogLevel::Info), 1u);
}

TEST(ConfigProviderTest, ReadsItsKeysAndIsEmptyByDefault) {
    ConfigProviderDesktop none;
    EXPECT_EQ(none.RateAppUrl(), "");
    EXPECT_EQ(none.QuillobardUrl(), "");
    EXPECT_EQ(none.Value(ConfigKeys::TipPageUrl), "");

    ConfigProviderDesktop filled(ConfigValues{{ConfigKeys::RateAppUrl, "https://a.example/rate"},
                                  {ConfigKeys::QuillobardUrl, "https://a.example/sibling"},
                                  {ConfigKeys::TipPageUrl, "https://a.example/tip"}});
    EXPECT_EQ(filled.RateAppUrl(), "https://a.example/rate");
    EXPECT_EQ(filled.QuillobardUrl(), "https://a.example/sibling");
    EXPECT_EQ(filled.Value(ConfigKeys::TipPageUrl), "https://a.example/tip");
}

TEST(ConfigProviderTest, OnlyPlainHttpsAddressesCount) {
    struct Case {
        const char* url;
        bool https;
    };
    // The scheme is compared exactly and from the first character, so capitals or a leading space
    // are refused. A host must follow it, and a space, quote or line break later in the address
    // refuses it too.
    const Case cases[] = {
        {"https://store.example/app?id=1", true},
        {"https://", false},
        {"", false},
        {"http://store.example", false},
        {"HTTPS://store.example", false},
        {" https://store.example", false},
        {"https://store.example/\"; rm -rf ~", false},
        {"https://store.example/\nx", false},
        {"https:///path-without-host", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsOpenableHttpsUrl(c.url), c.https);
    }
}

}  // namespace
}  // namespace td::testing
