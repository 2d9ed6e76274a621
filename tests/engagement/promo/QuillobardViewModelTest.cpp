/*
 * Exercises the promotion's view model on an in-memory store and a hand-driven clock: run
 * counting, the delayed automatic offer and the gated download. Tests of the automatic offer
 * subscribe to ShowOffer, push the remote values in through Arrive and then advance the clock. The
 * subscription has to come before the clock moves, because only its callback counts the shows. The
 * preferences outlive the model, so whatever a test stores before building one plays the part of
 * earlier runs.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Log.h"
#include "tests/engagement/promo/PromoTestSupport.h"

namespace td::testing {
namespace {

using Model = QuillobardViewModel;

// Remote values the way CrossPromoRemoteConfig sets them: the run number first.
void Arrive(Model& model, bool featureEnabled, bool forceShow, int sessionNumber) {
    // The three values land one at a time, so the flags come last: by the time they can let the
    // offer through, the run number they are judged against is already in place.
    model.ForceShowOnSessionNumber = sessionNumber;
    model.FeatureEnabledInRemoteConfig = featureEnabled;
    model.ForceShowOnStartup = forceShow;
}

TEST(QuillobardViewModelTest, CountsEachRunAndStoresItAtOnce) {
    struct Case {
        std::optional<int> stored;
        int expect;
    };
    // A missing counter counts as zero, so the first run reads 1, and a stored 41 becomes 42.
    const Case cases[] = {{std::nullopt, 1}, {1, 2}, {41, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        MemoryPreferences prefs;
        if (c.stored) prefs.SetInt(Model::RunCounterKey, *c.stored);
        ModelRig rig(prefs);
        EXPECT_EQ(rig.model.GameRunCounter(), c.expect);
        // Read while the model is still alive, so the new count must have been written during
        // construction and not at shutdown.
        EXPECT_EQ(prefs.GetInt(Model::RunCounterKey), c.expect);
    }
}

TEST(QuillobardViewModelTest, ShowsTheOfferByItselfTwoSecondsAfterTheValuesOnlyWhenEveryRuleAllows) {
    struct Case {
        const char* name;
        // The model adds one when it is built: 0 here means the first run, and 1 is enough to
        // reach session 2.
        int runsBefore;  // stored run counter
        bool alreadyShown;
        bool feature, force;
        int session;
        bool expectShown;
    };
    // A show needs both flags, a run number at least as high as the session, and no earlier show.
    // Six stored runs make this run 7, which passes 2; three make it run 4, which does not reach
    // 9.
    const Case cases[] = {
        {"defaults: the feature is off", 5, false, false, false, 2, false},
        {"feature off, force on", 5, false, false, true, 2, false},
        {"feature on, force off: only the button opens it", 5, false, true, false, 2, false},
        {"first run, shown from the second", 0, false, true, true, 2, false},
        {"second run", 1, false, true, true, 2, true},
        {"a later run than asked for", 6, false, true, true, 2, true},
        {"already shown on this device", 6, true, true, true, 2, false},
        {"asked for from the first run", 0, false, true, true, 1, true},
        {"asked for from a run not reached yet", 3, false, true, true, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences prefs;
        prefs.SetInt(Model::RunCounterKey, c.runsBefore);
        if (c.alreadyShown) prefs.SetInt(Model::ForceShownKey, 1);
        ModelRig rig(prefs);
        int shows = 0;
        auto counting = rig.model.ShowOffer.Subscribe([&] { ++shows; });

        rig.clock.Advance(3);  // values come a while after start
        Arrive(rig.model, c.feature, c.force, c.session);
        // Stops 0.05 s short of the delay and then steps 0.1 s, so the show must fall inside that
        // narrow window. The 3 s spent before the values arrived must not shorten the wait.
        rig.clock.Advance(Model::ForceShowDelaySeconds - 0.05);
        EXPECT_EQ(shows, 0) << "never before the delay";
        // The stored flag has to change together with the show. Set when the wait starts, it would
        // use up the offer of a run that ends too early.
        EXPECT_EQ(prefs.GetInt(Model::ForceShownKey), c.alreadyShown ? 1 : 0);
        rig.clock.Advance(0.1);
        EXPECT_EQ(shows, c.expectShown ? 1 : 0);
        EXPECT_EQ(rig.model.IsAlreadyForceShown(), c.expectShown || c.alreadyShown);
        rig.clock.Advance(10);
        EXPECT_EQ(shows, c.expectShown ? 1 : 0) << "once";
    }
}

TEST(QuillobardViewModelTest, OnlyTheFirstPassingCombinationOfARunShowsTheOffer) {
    MemoryPreferences prefs;
    // Makes this run 4, past the asked-for 2, so the values pass as soon as they arrive.
    prefs.SetInt(Model::RunCounterKey, 3);
    ModelRig rig(prefs);
    int shows = 0;
    auto counting = rig.model.ShowOffer.Subscribe([&] { ++shows; });
    Arrive(rig.model, true, true, 2);
    // The values turn off and on again before and after the offer came.
    rig.model.ForceShowOnStartup = false;
    // No clock time has passed since the first pass, so a second countdown started here would also
    // fall due within the 2.5 s below and bring shows to 2.
    rig.model.ForceShowOnStartup = true;
    rig.clock.Advance(2.5);
    prefs.DeleteKey(Model::ForceShownKey);  // even a lost flag does not bring it twice in one run
    rig.model.FeatureEnabledInRemoteConfig = false;
    rig.model.FeatureEnabledInRemoteConfig = true;
    rig.clock.Advance(5);
    EXPECT_EQ(shows, 1);
}

TEST(QuillobardViewModelTest, WithForceShowOnSessionTwoOnlyTheSecondRunEverShowsItByItself) {
    MemoryPreferences prefs;  // the device's store, across runs
    std::vector<int> showsPerRun;
    // Each round builds a new model on the same store, so the counter goes from 1 to 4. Run 1 is
    // too early, run 2 shows the offer and stores the flag, and that flag stops runs 3 and 4
    // although their numbers pass.
    for (int run = 1; run <= 4; ++run) {
        ModelRig rig(prefs);
        int shows = 0;
        auto counting = rig.model.ShowOffer.Subscribe([&] { ++shows; });
        rig.clock.Advance(1);
        Arrive(rig.model, true, true, 2);
        rig.clock.Advance(5);
        showsPerRun.push_back(shows);
    }
    EXPECT_EQ(showsPerRun, (std::vector<int>{0, 1, 0, 0}));
}

TEST(QuillobardViewModelTest, AModelGoneBeforeTheDelayShowsNothing) {
    MemoryPreferences prefs;
    prefs.SetInt(Model::RunCounterKey, 5);
    // Built by hand instead of through ModelRig, because the clock and the fakes have to outlive
    // the model.
    FrameScheduler clock;
    FakeGate gate;
    UrlRecorder urls;
    int shows = 0;
    {
        Model model({prefs, clock, StoreUrl, gate.Ask(), urls.Get()});
        auto counting = model.ShowOffer.Subscribe([&] { ++shows; });
        Arrive(model, true, true, 2);
    }
    // Runs past the moment the offer was due, with the model already destroyed. The countdown has
    // to end with its model, or it would call into a dead object.
    clock.Advance(5);
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(prefs.GetInt(Model::ForceShownKey), 0) << "not marked shown when it was not";
}

TEST(QuillobardViewModelTest, DownloadOpensTheStorePageOnlyBehindAPassedGate) {
    MemoryPreferences prefs;
    ModelRig rig(prefs);
    rig.model.Download.Execute();
    EXPECT_EQ(rig.gate.asks, 1);
    EXPECT_TRUE(rig.urls.opened.empty()) << "nothing before the answer";
    rig.gate.Answer(false);
    EXPECT_TRUE(rig.urls.opened.empty()) << "a failed gate opens no page";

    rig.model.Download.Execute();
    EXPECT_EQ(rig.gate.asks, 2) << "every press asks again";
    rig.gate.Answer(true);
    EXPECT_EQ(rig.urls.opened, (std::vector<std::string>{StoreUrl}));
}

TEST(QuillobardViewModelTest, OnlyAnHttpsStorePageIsOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme must be https, a host must follow it and no space may appear. In the address with
    // three slashes the third one already starts the path, which leaves the host empty.
    const Case cases[] = {
        {StoreUrl, true},
        {"", false},
        {"http://store.example.org/apps/quillobard", false},
        {"file:///etc/passwd", false},
        {"https:///etc/passwd", false},
        {"https://store.example.org/a b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        MemoryPreferences prefs;
        ModelRig rig(prefs, c.url);
        // Starts after the rig is built, so only messages from the press and the answer are
        // counted.
        LogCapture log;
        rig.model.Download.Execute();
        rig.gate.Answer(true);
        EXPECT_EQ(rig.urls.opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.opens ? 0u : 1u);
    }
}

}  // namespace
}  // namespace td::testing
