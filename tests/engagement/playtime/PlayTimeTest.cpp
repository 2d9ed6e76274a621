/*
 * Drives a PlayTimeModel through simulated minutes and checks the time it counts, the sessions it
 * records and its rest states. The fixture joins the model to a hand-moved wall clock, in-memory
 * preferences and a record, and Play feeds it frame ticks while moving the wall along. Making the
 * model again over the same record and preferences stands for a restart of the app. The fixture
 * answers the model's stop request by calling GameStopped and counts it, so a test can tell a stop
 * the model asked for from one it made itself.
 */
#include "engagement/playtime/PlayTime.h"

#include <gtest/gtest.h>

namespace td {
namespace {

// A wall clock the test moves by hand, on a calendar of whole UTC days.
struct FakeWall {
    std::int64_t now = 20'000 * 86'400 + 9 * 3600;  // 09:00 on day 20000
    // The first function keeps a pointer to this object, so the wall must stay in place and
    // outlive the model that reads it. The second gets the day by whole division: 20,000 * 86,400
    // + 32,400 gives 20,000.
    PlayClock Clock() {
        return {[this] { return now; }, [](std::int64_t t) { return static_cast<int>(t / 86'400); }};
    }
};

// Steps a frame clock of 1/10 s, moving the wall clock along, for `seconds`.
void Play(PlayTimeModel& model, FakeWall& wall, double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a product that lands just under a
    // whole number does not lose one.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
        model.Tick(0.1);
        // The wall holds whole seconds, so it moves after every tenth frame: 90 s gives 900 ticks
        // and 90 steps.
        if (i % 10 == 9) ++wall.now;
    }
}

// Members are destroyed in reverse order: the subscription goes first, then the model, and the
// wall, preferences and record it was built on go last.
struct Fixture {
    FakeWall wall;
    MemoryPreferences preferences;
    PlayRecordFile record{""};
    std::unique_ptr<PlayTimeModel> model;
    int stops = 0;
    Subscription stopWatch;

    explicit Fixture(int limit) {
        // The limit, in minutes, is stored first so that the model finds it when it is built.
        preferences.SetInt(PlayTimeModel::LimitKey, limit);
        Make();
    }
    void Make() {
        model = std::make_unique<PlayTimeModel>(record, preferences, wall.Clock());
        // Plays the app's part. GameStopped is called from inside the model's own notification, so
        // the model must cope with being re-entered there.
        stopWatch = model->StopGameRequested().Subscribe([this] {
            ++stops;
            model->GameStopped();
        });
    }
};

TEST(PlayTimeTest, CountsOnlyTimeInGamesAndWritesEachSession) {
    Fixture f(0);
    Play(*f.model, f.wall, 30);  // on the menu
    f.model->GameStarted("Feed", "element_set_1");
    Play(*f.model, f.wall, 90);
    // A paused tick adds nothing; if it did, the total below would be 95.
    f.model->Tick(5, /*paused=*/true);
    f.model->RoundFinished();
    f.model->RoundFinished();
    f.model->GameStopped();
    EXPECT_NEAR(f.model->TodaySeconds(), 90, 1e-6);
    ASSERT_EQ(f.record.Sessions().size(), 1u);
    const auto& s = f.record.Sessions()[0];
    EXPECT_EQ(s.game, "Feed");
    EXPECT_EQ(s.set, "element_set_1");
    EXPECT_EQ(s.rounds, 2);
    EXPECT_NEAR(s.seconds, 90, 1e-6);
    // The wall took 90 steps during play and stood still for the paused tick, so this difference
    // is exact, while the summed frames need a tolerance.
    EXPECT_EQ(s.end - s.start, 90);
}

TEST(PlayTimeTest, TheLimitLetsTheRoundFinishThenRests) {
    Fixture f(15);
    f.model->GameStarted("Maze", "forest:rect");
    // 899 s is one short of the 900 s limit, and the two seconds that follow pass it. Keeping off
    // the boundary stops the rounding of summed 0.1 s frames from deciding the result.
    Play(*f.model, f.wall, 15 * 60 - 1);
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Playing);
    Play(*f.model, f.wall, 2);
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::WindingDown);
    EXPECT_EQ(f.stops, 0) << "the round in play is not cut short";
    // The end of the round turns winding down into resting and makes the model ask for a stop. The
    // fixture's handler closes the game within this call, so the session is already recorded, with
    // this round counted.
    f.model->RoundFinished();
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Resting);
    EXPECT_EQ(f.stops, 1);
    EXPECT_FALSE(f.model->InGame());
    EXPECT_EQ(f.model->RestsShown(), 1);
    ASSERT_EQ(f.record.Sessions().size(), 1u);
    EXPECT_EQ(f.record.Sessions()[0].rounds, 1);
}

TEST(PlayTimeTest, ARoundThatNeverEndsRestsAfterTheGrace) {
    Fixture f(15);
    f.model->GameStarted("Feed", "");
    Play(*f.model, f.wall, 15 * 60 + PlayTimeModel::WindDownGraceSeconds - 1);
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::WindingDown);
    Play(*f.model, f.wall, 2);
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Resting);
    EXPECT_EQ(f.stops, 1);
}

TEST(PlayTimeTest, LeavingTheGameWhileWindingDownRests) {
    Fixture f(15);
    f.model->GameStarted("Feed", "");
    Play(*f.model, f.wall, 15 * 60 + 1);
    // Here the test ends the game itself, so the model rests without having to ask for a stop.
    f.model->GameStopped();
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Resting);
    EXPECT_EQ(f.stops, 0);
    // A game opened under the rest screen is closed again at once.
    f.model->GameStarted("Popit", "rect");
    EXPECT_EQ(f.stops, 1);
    EXPECT_FALSE(f.model->InGame());
}

TEST(PlayTimeTest, TodaysTimeIsKeptAcrossARestart) {
    Fixture f(30);
    f.model->GameStarted("Feed", "");
    Play(*f.model, f.wall, 20 * 60);
    f.model->GameStopped();
    f.Make();  // the app starts again the same day
    EXPECT_NEAR(f.model->TodaySeconds(), 20 * 60, 1e-6);
    f.model->GameStarted("Feed", "");
    // 1200 s before the restart and 601 s after it make 1801 s, just over the limit of 1800 s.
    // Without the recorded time, 601 s would be far below it.
    Play(*f.model, f.wall, 10 * 60 + 1);
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::WindingDown);
}

TEST(PlayTimeTest, ReachedAtStartRestsOnTheMenu) {
    Fixture f(15);
    f.record.Append({"Feed", "", f.wall.now - 3600, f.wall.now - 2000, 16 * 60, 3});
    f.Make();
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Resting);
    // Yesterday's play does not count today.
    Fixture g(15);
    // Counted from 09:00, this session runs from 09:00 to 10:46:40 on the day before, so all of it
    // lies outside today.
    g.record.Append({"Feed", "", g.wall.now - 86'400, g.wall.now - 80'000, 60 * 60, 3});
    g.Make();
    EXPECT_EQ(g.model->RestState().Value(), PlayTimeModel::Rest::Playing);
}

TEST(PlayTimeTest, AGrownUpAddsTenMinutesOrLiftsTheLimitForToday) {
    Fixture f(15);
    f.model->GameStarted("Feed", "");
    Play(*f.model, f.wall, 15 * 60 + 1);
    f.model->RoundFinished();
    ASSERT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Resting);

    f.model->AddTenMinutes();
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Playing);
    EXPECT_EQ(f.model->TodayAllowanceMinutes(), 25);
    f.model->GameStarted("Feed", "");
    // 901 s were played before and 600 s are added, which makes 1501 s, just over the allowance of
    // 25 * 60 = 1500 s.
    Play(*f.model, f.wall, 10 * 60);
    f.model->RoundFinished();
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Resting);

    f.model->LiftForToday();
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Playing);
    EXPECT_EQ(f.model->TodayAllowanceMinutes(), std::nullopt);
    // The record still holds more play than the plain limit allows, so the new model can be in
    // Playing only because the lift was kept as well.
    f.Make();  // both survive a restart
    EXPECT_EQ(f.model->RestState().Value(), PlayTimeModel::Rest::Playing);

    // The next local day starts with the plain limit again and nothing played.
    f.wall.now += 86'400;
    f.model->Tick(0.1);
    EXPECT_EQ(f.model->TodayAllowanceMinutes(), 15);
    EXPECT_NEAR(f.model->TodaySeconds(), 0, 1e-6);
}

TEST(PlayTimeTest, ANewDayReopensTheGamesAndSplitsTheSessionAtMidnight) {
    Fixture f(15);
    f.wall.now = 20'000 * 86'400 + 86'400 - 60;  // a minute to midnight
    f.Make();
    f.model->GameStarted("Feed", "");
    // The wall reaches midnight after the 600th of the 700 ticks, so one GameStarted yields two
    // sessions, of about 60 s and 10 s. The tolerance leaves room for the frame at which the split
    // falls.
    Play(*f.model, f.wall, 70);
    f.model->GameStopped();
    ASSERT_EQ(f.record.Sessions().size(), 2u);
    EXPECT_NEAR(f.record.Sessions()[0].seconds, 60, 1.1);
    EXPECT_NEAR(f.model->TodaySeconds(), 10, 1.1);
}

TEST(PlayTimeTest, OnlyTheOfferedLimitsAreTaken) {
    struct Case {
        int stored;
        int limit;
        int next;
    };
    // Stored values that are not offered, such as 20, -5 and 999, read as 0, so the next step from
    // them is 15. From 60 the choice wraps round to 0.
    const Case cases[] = {{0, 0, 15}, {15, 15, 30}, {45, 45, 60}, {60, 60, 0}, {20, 0, 15}, {-5, 0, 15}, {999, 0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Fixture f(c.stored);
        EXPECT_EQ(f.model->LimitMinutes().Value(), c.limit);
        f.model->NextLimit();
        EXPECT_EQ(f.model->LimitMinutes().Value(), c.next);
        EXPECT_EQ(f.preferences.GetInt(PlayTimeModel::LimitKey), c.next);
    }
}

}  // namespace
}  // namespace td
