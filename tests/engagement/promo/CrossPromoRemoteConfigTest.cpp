/*
 * Runs the real RemoteConfig and CrossPromoRemoteConfig over a hand-answered HTTP client and a
 * hand-moved frame clock, and checks what reaches the QuillobardViewModel. A trigger, either
 * Initialize or a return from pause, leads to a fetch one second later; once the test answers it,
 * the values go to the model, which may then show its offer. A test must therefore advance the
 * clock past the delay before it answers, as the client fails the test when no request is open.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engagement/promo/CrossPromoRemoteConfig.h"
#include "engine/core/Log.h"
#include "tests/engagement/promo/PromoTestSupport.h"

namespace td::testing {
namespace {

// Each value differs from its default (false, false and 2), so a test can see that it arrived.
constexpr const char* AllOn =
    R"({"quillobard_feature_enabled": true, "quillobard_force_show": true, "quillobard_force_show_on_session": 5})";

// The model, the real remote config over a hand-answered client, and the app's pause flag.
struct CrossPromoRig {
    explicit CrossPromoRig(bool developmentBuild = false, int runsBefore = 0) {
        // The counter is stored before the model is built, so that the model counts this run on
        // top of it: 4 runs before make this run 5.
        prefs.SetInt(QuillobardViewModel::RunCounterKey, runsBefore);
        model = std::make_unique<QuillobardViewModel>(
            QuillobardViewModelDeps{prefs, clock, StoreUrl, gate.Ask(), urls.Get()});
        remote = std::make_unique<RemoteConfig>(&http, clock, ConfigUrl);
        // Built last because it takes the model and the remote config; as the members are declared
        // in the same order, it is also destroyed before them.
        crossPromo = std::make_unique<CrossPromoRemoteConfig>(*model, *remote, clock, paused.AsObservable(),
                                                              developmentBuild);
        showing = model->ShowOffer.Subscribe([this] { ++shows; });
    }
    // The tick lets a frame pass while paused, and the trigger comes only when paused turns false
    // again. Those 0.1 s count in the timings of the tests.
    void GoToBackgroundAndBack() {
        paused = true;
        clock.Tick(0.1);
        paused = false;
    }

    MemoryPreferences prefs;
    FrameScheduler clock;
    FakeGate gate;
    UrlRecorder urls;
    ManualHttpClient http;
    ObservableValue<bool> paused{false};
    std::unique_ptr<QuillobardViewModel> model;
    std::unique_ptr<RemoteConfig> remote;
    std::unique_ptr<CrossPromoRemoteConfig> crossPromo;
    int shows = 0;
    Subscription showing;
};

TEST(CrossPromoRemoteConfigTest, TheFirstFetchStartsOneSecondAfterInitialisation) {
    CrossPromoRig rig;
    rig.crossPromo->Initialize();
    // 0.95 s falls short of the delay and 1.05 s is past it, so the check does not hang on which
    // frame lands on exactly one second.
    rig.clock.Advance(0.95);
    EXPECT_TRUE(rig.http.sent.empty());
    rig.clock.Advance(0.1);
    EXPECT_EQ(rig.http.sent.size(), 1u);
}

TEST(CrossPromoRemoteConfigTest, FetchedValuesReachTheModel) {
    CrossPromoRig rig;
    rig.crossPromo->Initialize();
    rig.clock.Advance(1.1);
    rig.http.AnswerJson(AllOn);
    EXPECT_TRUE(rig.model->FeatureEnabledInRemoteConfig.Value());
    EXPECT_TRUE(rig.model->ForceShowOnStartup.Value());
    EXPECT_EQ(rig.model->ForceShowOnSessionNumber.Value(), 5);
}

TEST(CrossPromoRemoteConfigTest, WhateverTheFetchBringsTheModelGetsTheActiveValuesOrTheDefaults) {
    struct Case {
        const char* name;
        HttpResponse response;
        bool feature, force;
        int session;
    };
    // A value of the wrong type is not converted, so the strings "true" and "3" leave the
    // defaults. A missing key falls back by itself without affecting those that came. A number too
    // large for 32 bits is clamped to 2,147,483,647 instead of wrapping round.
    const Case cases[] = {
        {"a failed fetch", {503, "", ""}, false, false, 2},
        {"a malformed document", {200, "{\"quillobard_feature_enabled\": tr", ""}, false, false, 2},
        {"wrong types", {200, R"({"quillobard_feature_enabled": "true", "quillobard_force_show_on_session": "3"})", ""},
         false, false, 2},
        {"some keys", {200, R"({"quillobard_feature_enabled": true})", ""}, true, false, 2},
        {"a session past 32 bits", {200, R"({"quillobard_force_show_on_session": 99999999999})", ""}, false, false,
         2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CrossPromoRig rig;
        rig.model->ForceShowOnSessionNumber = 77;  // so a value that was never read would show
        LogCapture log;
        rig.crossPromo->Initialize();
        rig.clock.Advance(1.1);
        rig.http.Answer(c.response);
        EXPECT_EQ(rig.model->FeatureEnabledInRemoteConfig.Value(), c.feature);
        EXPECT_EQ(rig.model->ForceShowOnStartup.Value(), c.force);
        EXPECT_EQ(rig.model->ForceShowOnSessionNumber.Value(), c.session);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "a fetch that brought nothing is no error";
    }
}

TEST(CrossPromoRemoteConfigTest, TheRunNumberIsSetBeforeTheFlagsThatCheckIt) {
    // Run 2 of 5 asked for: with the default 2 still in place when the flags arrive, it would show.
    struct Case {
        int runsBefore;
        bool expectShown;
    };
    // One run before makes this run 2, which is not the fifth, so nothing may show; four before
    // make it run 5, and the offer shows once.
    for (const Case c : {Case{1, false}, Case{4, true}}) {
        SCOPED_TRACE(c.runsBefore + 1);
        CrossPromoRig rig(false, c.runsBefore);
        rig.crossPromo->Initialize();
        rig.clock.Advance(1.1);
        rig.http.AnswerJson(AllOn);
        // The offer waits for its own delay after the flags arrive, so counting any earlier would
        // find 0 in both cases.
        rig.clock.Advance(QuillobardViewModel::ForceShowDelaySeconds + 0.1);
        EXPECT_EQ(rig.shows, c.expectShown ? 1 : 0);
    }
}

TEST(CrossPromoRemoteConfigTest, ReturningFromTheBackgroundFetchesAgainOneSecondLater) {
    CrossPromoRig rig(true);  // development build: no minimum interval
    rig.crossPromo->Initialize();
    rig.clock.Advance(1.1);
    rig.http.AnswerJson(AllOn);

    rig.GoToBackgroundAndBack();
    // The second is counted from the return, not from the pause: 0.9 s is still too early, 1.1 s
    // is past it.
    rig.clock.Advance(0.9);
    EXPECT_EQ(rig.http.sent.size(), 1u);
    rig.clock.Advance(0.2);
    EXPECT_EQ(rig.http.sent.size(), 2u);
}

TEST(CrossPromoRemoteConfigTest, TriggersCloseTogetherFoldIntoOneFetch) {
    CrossPromoRig rig(true);
    rig.crossPromo->Initialize();
    rig.clock.Advance(0.5);
    rig.GoToBackgroundAndBack();
    rig.clock.Advance(0.5);
    rig.GoToBackgroundAndBack();
    // The triggers fall at 0, 0.6 and 1.2 s, and each one starts the wait again, so the fetch is
    // due at 2.2 s. The clock reads 2.15 s after this line and 2.35 s after the next advance.
    rig.clock.Advance(0.95);
    EXPECT_TRUE(rig.http.sent.empty()) << "each trigger waits a further second";
    rig.clock.Advance(0.2);
    EXPECT_EQ(rig.http.sent.size(), 1u);
}

TEST(CrossPromoRemoteConfigTest, FetchesRunOneAfterAnother) {
    CrossPromoRig rig(true);
    rig.crossPromo->Initialize();
    rig.clock.Advance(1.1);
    ASSERT_EQ(rig.http.OpenCount(), 1u);
    rig.GoToBackgroundAndBack();
    // The second trigger's wait runs out here while the first request is still open, so its fetch
    // is held back, not dropped.
    rig.clock.Advance(2);
    EXPECT_EQ(rig.http.sent.size(), 1u) << "the second waits for the first";
    rig.http.AnswerJson(AllOn);
    // A single frame after the answer is enough to send the waiting fetch; it does not wait
    // another second.
    rig.clock.Tick(1.0 / 60);
    EXPECT_EQ(rig.http.sent.size(), 2u);
    rig.http.AnswerJson(AllOn);
    rig.clock.Advance(5);
    EXPECT_EQ(rig.http.sent.size(), 2u) << "and nothing more after it";
}

TEST(CrossPromoRemoteConfigTest, AReleaseBuildKeepsTheServiceSettingsAndADevelopmentBuildRefetchesFreely) {
    struct Case {
        bool developmentBuild;
        RemoteConfigSettings expect;
        size_t sentAfterResume;
    };
    const Case cases[] = {
        {false, {5000, 600'000}, 1},  // the service's own minimum interval holds back the re-fetch
        {true, {RemoteConfigSettings::DefaultFetchTimeoutMillis, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.developmentBuild);
        CrossPromoRig rig(c.developmentBuild);
        // Set before Initialize, so that the release case shows these numbers left as they were,
        // while the development case replaces both, with the default timeout and an interval of 0.
        rig.remote->SetConfigSettings({5000, 600'000});
        rig.crossPromo->Initialize();
        rig.clock.Advance(1.1);
        rig.http.AnswerJson(AllOn);
        EXPECT_EQ(rig.remote->ConfigSettings().fetchTimeoutMillis, c.expect.fetchTimeoutMillis);
        EXPECT_EQ(rig.remote->ConfigSettings().minimumFetchIntervalMillis, c.expect.minimumFetchIntervalMillis);
        rig.GoToBackgroundAndBack();
        // Little more than a second has passed since the first fetch, far less than the 600,000 ms
        // (ten minutes) of the release case, so only the development build sends again.
        rig.clock.Advance(1.1);
        EXPECT_EQ(rig.http.sent.size(), c.sentAfterResume);
        EXPECT_TRUE(rig.model->FeatureEnabledInRemoteConfig.Value()) << "the values stay after a held-back fetch";
    }
}

TEST(CrossPromoRemoteConfigTest, UnchangedValuesOnReturnCauseNothing) {
    // Four runs before make this run 5, the one AllOn asks for, so the first fetch does show the
    // offer and a repeat could be noticed.
    CrossPromoRig rig(true, 4);
    rig.crossPromo->Initialize();
    rig.clock.Advance(1.1);
    rig.http.AnswerJson(AllOn);
    rig.clock.Advance(3);
    ASSERT_EQ(rig.shows, 1);
    int featureChanges = 0;
    // Skip(1) leaves out the value handed over on subscribing, so only later changes are counted.
    auto watching = rig.model->FeatureEnabledInRemoteConfig.AsObservable().Skip(1).Subscribe([&] { ++featureChanges; });
    rig.GoToBackgroundAndBack();
    rig.clock.Advance(1.1);
    rig.http.AnswerJson(AllOn);
    // The first offer appeared within 3 s of its answer, so 5 s is long enough for a second one to
    // show up.
    rig.clock.Advance(5);
    EXPECT_EQ(featureChanges, 0);
    EXPECT_EQ(rig.shows, 1);
}

// A service whose settings cannot be applied.
class RefusingRemoteConfig final : public IRemoteConfig {
public:
    RemoteConfigSettings ConfigSettings() const override { return {}; }
    // Throws where the settings are applied, which comes before the fetch; the count of fetches
    // staying at 0 proves that order.
    void SetConfigSettings(const RemoteConfigSettings&) override { throw std::runtime_error("settings locked"); }
    void SetDefaults(RemoteValues) override {}
    Observable<bool> FetchAndActivate() override {
        ++fetches;
        return Observable<bool>::Return(true);
    }
    // This true, and the 1 from GetLong, differ from the false and 2 expected in the model, so a
    // value read in spite of the failure would be noticed.
    bool GetBool(std::string_view) const override { return true; }
    std::int64_t GetLong(std::string_view) const override { return 1; }
    double GetDouble(std::string_view) const override { return 1; }
    std::string GetString(std::string_view) const override { return {}; }
    int fetches = 0;
};

TEST(CrossPromoRemoteConfigTest, SettingsThatCannotBeAppliedAreLoggedAndTheValuesLeftAlone) {
    MemoryPreferences prefs;
    ModelRig model(prefs);
    RefusingRemoteConfig remote;
    ObservableValue<bool> paused{false};
    // Even with false for the development build the settings are applied, so the exception is met
    // here too.
    CrossPromoRemoteConfig crossPromo(model.model, remote, model.clock, paused.AsObservable(), false);
    LogCapture log;
    crossPromo.Initialize();
    model.clock.Advance(1.1);
    // The exception's text ends up in the log, and the exception itself does not escape from
    // Initialize or Advance, which would fail the test.
    EXPECT_TRUE(log.Contains("Can't fetch from RemoteConfig: settings locked"));
    EXPECT_EQ(remote.fetches, 0);
    EXPECT_FALSE(model.model.FeatureEnabledInRemoteConfig.Value());
    EXPECT_EQ(model.model.ForceShowOnSessionNumber.Value(), 2);
    EXPECT_FALSE(crossPromo.IsFetching()) << "a later trigger can try again";
}

}  // namespace
}  // namespace td::testing
