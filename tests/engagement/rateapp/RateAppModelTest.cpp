/*
 * Covers the rating model: choosing stars, tracking events, starting the store review and lighting
 * the star models. The chosen total lives in RateAppModel and is shared by all its stars, so
 * tapping one sets the total and the others follow it. Rate tracks that total and starts a review
 * only from four stars up, and the scripted review lets a test decide afterwards how it ends.
 * Events are recorded in order, so tests compare whole lists of names and clear the list first
 * where earlier steps would get in the way.
 */
#include "engagement/rateapp/RateAppModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "tests/engagement/rateapp/EngagementFakes.h"

namespace td::testing {
namespace {

using Names = std::vector<std::string>;

// Analytics and review stand before the model because it is built from them. The popup opener
// captures the rig itself, so a rig has to stay where it was made.
struct RateAppRig {
    RecordingAnalytics Analytics;
    ScriptedReviewService Review;
    RateAppModel Model{Analytics, Review};
    std::vector<std::string> Opened;

    RateAppRig() {
        Model.SetPopupOpener([this](const std::string& name) { Opened.push_back(name); });
    }
};

TEST(RateAppModelTest, RatingTracksTheStarsAndOnlyFourOrFiveStartTheStoreReview) {
    struct Case {
        const char* name;
        std::vector<int> chosen;  // star indices, in the order tapped
        int total;
        Names events;
        bool review;
    };
    // The total is the last tapped index plus one: tapping 4 and then 1 gives 2, too few for a
    // review. Rating without a star is still tracked, with an extra event in front and a total of
    // 0.
    const Case cases[] = {
        {"no star", {}, 0, {"RateUs_rate_with_no_star", "RateUs_rated"}, false},
        {"one star", {0}, 1, {"RateUs_rated"}, false},
        {"three stars", {2}, 3, {"RateUs_rated"}, false},
        {"four stars", {3}, 4, {"RateUs_rated"}, true},
        {"five stars", {4}, 5, {"RateUs_rated"}, true},
        {"five, then two: the last choice counts", {4, 1}, 2, {"RateUs_rated"}, false},
        {"one, then four", {0, 3}, 4, {"RateUs_rated"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateAppRig rig;
        for (int index : c.chosen) rig.Model.StarWithIndexSelected(index);
        EXPECT_EQ(rig.Model.TotalStars().Value(), c.total);
        int rated = 0, withoutStars = 0;
        auto a = rig.Model.Rated().Subscribe([&] { ++rated; });
        auto b = rig.Model.TryingRateWithoutStarsObservable().Subscribe([&] { ++withoutStars; });

        rig.Model.Rate.Execute();
        EXPECT_EQ(rig.Analytics.Names(), c.events);
        // The rated event is the last one in every case, also without stars, where it follows the
        // extra event.
        const auto& ratedEvent = rig.Analytics.events.back();
        ASSERT_EQ(ratedEvent.parameters.size(), 1u);
        EXPECT_EQ(ratedEvent.parameters[0].first, "VALUE");
        EXPECT_EQ(ratedEvent.parameters[0].second, AnalyticsValue(std::int32_t{c.total}));
        // These two signals exclude each other, although the rated event is tracked either way:
        // Rated fires only when at least one star was chosen.
        EXPECT_EQ(rated, c.total > 0 ? 1 : 0);
        EXPECT_EQ(withoutStars, c.total == 0 ? 1 : 0);
        EXPECT_EQ(rig.Review.started, c.review ? 1 : 0);
    }
}

TEST(RateAppModelTest, StoreReviewOutcomeIsTracked) {
    {
        SCOPED_TRACE("success");
        RateAppRig rig;
        rig.Model.StarWithIndexSelected(4);
        rig.Model.Rate.Execute();
        // Drops what the rating itself tracked, so the list below holds only the outcome of the
        // review.
        rig.Analytics.Clear();
        // Rate has long returned by now, so the model must still be listening to the review it
        // started.
        rig.Review.Succeed();
        EXPECT_EQ(rig.Analytics.Names(), Names{"RateUs_open_GooglePlay"});
    }
    {
        SCOPED_TRACE("failure");
        RateAppRig rig;
        LogCapture log;
        rig.Model.StarWithIndexSelected(3);
        rig.Model.Rate.Execute();
        rig.Analytics.Clear();
        rig.Review.Fail("NoUrl");
        EXPECT_EQ(rig.Analytics.Names(), Names{"review_not_supported_googleplay"});
        const auto entries = log.Entries();
        // A failure leaves two entries in a fixed order, a warning that says what happened and
        // then the error's own text. The size is asserted because the lines below index into the
        // list.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].level, LogLevel::Warning);
        EXPECT_EQ(entries[0].text, "review dialog not supported:");
        EXPECT_EQ(entries[1].level, LogLevel::Error);
        EXPECT_EQ(entries[1].text, "NoUrl");
    }
}

TEST(RateAppModelTest, ShowTracksAndOpensThePopupAndCancelTracks) {
    RateAppRig rig;
    rig.Model.Show.Execute();
    EXPECT_EQ(rig.Opened, Names{"RateApp"});
    rig.Model.Cancel.Execute();
    EXPECT_EQ(rig.Analytics.Names(), (Names{"RateUs_shown", "RateUs_canceled"}));
}

TEST(RateAppModelTest, ChoiceSurvivesCancelAndReopening) {
    RateAppRig rig;
    rig.Model.Show.Execute();
    rig.Model.StarWithIndexSelected(4);
    // Cancelling tracks the event but keeps the total of 5, so the reopened popup can rate with it
    // and start a review without another tap.
    rig.Model.Cancel.Execute();
    rig.Model.Show.Execute();
    rig.Analytics.Clear();
    rig.Model.Rate.Execute();  // no star chosen this time
    ASSERT_EQ(rig.Analytics.Names(), Names{"RateUs_rated"});
    EXPECT_EQ(rig.Analytics.events[0].parameters[0].second, AnalyticsValue(std::int32_t{5}));
    EXPECT_EQ(rig.Review.started, 1);
}

TEST(RateAppModelTest, ChoosingAStarLightsItAndEveryStarBeforeIt) {
    RateAppRig rig;
    // Held by pointer so that a growing vector does not move the star models.
    std::vector<std::unique_ptr<RateAppStarModel>> stars;
    for (int i = 0; i < RateAppModel::StarCount; ++i) {
        stars.push_back(std::make_unique<RateAppStarModel>(rig.Model));
        stars.back()->Init(i);
    }
    for (auto& star : stars) EXPECT_FALSE(star->Selected().HasValue()) << "no choice yet: the scene's look stays";

    struct Step {
        int tapped;
        std::vector<bool> lit;
    };
    // A star is lit when its index is not above the tapped one: tapping 2 makes the total 3 and
    // lights 0, 1 and 2. The last step goes down again, which shows that stars are also put out.
    const Step steps[] = {
        {2, {true, true, true, false, false}},
        {4, {true, true, true, true, true}},
        {0, {true, false, false, false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tapped);
        stars[static_cast<size_t>(step.tapped)]->NotifySelected.Execute();
        EXPECT_EQ(rig.Model.TotalStars().Value(), step.tapped + 1);
        for (size_t i = 0; i < stars.size(); ++i) {
            ASSERT_TRUE(stars[i]->Selected().HasValue()) << i;
            EXPECT_EQ(stars[i]->Selected().Value(), step.lit[i]) << i;
        }
    }

    // A star made after a choice waits for the next one.
    RateAppStarModel late(rig.Model);
    late.Init(1);
    EXPECT_FALSE(late.Selected().HasValue());
    // Index 3 makes the total 4, so the late star at index 1 is lit by this first change it sees.
    stars[3]->NotifySelected.Execute();
    EXPECT_TRUE(late.Selected().Value());
}

TEST(RateAppModelTest, ShowWithoutAPopupStillTracksAndWarns) {
    RecordingAnalytics analytics;
    ScriptedReviewService review;
    // No popup opener is set here, so Show tracks its event and warns once instead of opening
    // anything.
    RateAppModel model(analytics, review);
    LogCapture log;
    model.Show.Execute();
    EXPECT_EQ(analytics.Names(), Names{"RateUs_shown"});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(RateAppModelDeathTest, StarOutsideTheFiveIsAProgrammerError) {
    RecordingAnalytics analytics;
    ScriptedReviewService review;
    RateAppModel model(analytics, review);
    // StarCount is the first index out of range, as the five stars run from 0 to 4. EXPECT_DEATH
    // runs the call in a child process, so the model here stays usable for the second check.
    EXPECT_DEATH(model.StarWithIndexSelected(RateAppModel::StarCount), "star indices run from 0");
    RateAppStarModel star(model);
    // Init was not called, so the star has no index to report and must stop instead of choosing a
    // wrong one.
    EXPECT_DEATH(star.NotifySelected.Execute(), "Init with the star's index first");
}

}  // namespace
}  // namespace td::testing
