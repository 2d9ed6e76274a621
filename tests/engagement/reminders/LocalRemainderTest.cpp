/*
 * Drives LocalRemainder and LocalPushService through hand-written fakes, then checks what reached
 * the platform side and what was left in the preferences. For LocalRemainder, RecordingPush
 * supplies notification ids, PickRandom supplies the text picks and a lambda supplies a fixed
 * time, so the outcome of Initialize is fully determined by the table row. LocalPushService is
 * tested one layer lower, with RecordingManager in place of the notification manager. The fakes
 * consume their scripts and accumulate their records, so a case needs fresh ones. The last test
 * covers the text form of DateTimeOffset, the type that carries the delivery times.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "engagement/reminders/LocalRemainder.h"
#include "engine/core/Log.h"
#include "tests/engagement/reminders/ReminderTestSupport.h"

namespace td::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records every call and answers with scripted ids (then 100, 101, ...).
class RecordingPush final : public ILocalPushService {
public:
    struct Queued {
        std::string title, body;
        DateTimeOffset date;
    };
    int QueuePush(const std::string& title, const std::string& body, DateTimeOffset dateFor) override {
        queued.push_back({title, body, dateFor});
        // The scripted ids are used up first: with ids {11, 12} four calls return 11, 12, 100 and
        // 101. The call is recorded before an id is chosen, so a reminder answered with 0 still
        // counts as queued.
        if (ids.empty()) return next++;
        int id = ids.front();
        ids.pop_front();
        return id;
    }
    void CancelNotification(int notificationId) override { cancelled.push_back(notificationId); }

    std::deque<int> ids;
    int next = 100;
    std::vector<Queued> queued;
    std::vector<int> cancelled;
};

// Range answers come from the script, in order.
class PickRandom final : public IRandom {
public:
    explicit PickRandom(std::deque<int> picks) : _picks(std::move(picks)) {}
    int Range(int minInclusive, int maxInclusive) override {
        // Both bounds are inclusive, so 0 to 2 covers three texts. A caller that passes the number
        // of texts as the upper bound fails here instead of going past the last text.
        EXPECT_EQ(minInclusive, 0);
        EXPECT_EQ(maxInclusive, 2) << "one of the three texts";
        // ADD_FAILURE marks the test as failed but does not leave the function, and front() on an
        // empty deque is undefined, so the return inside this branch is needed.
        if (_picks.empty()) {
            ADD_FAILURE() << "an unscripted pick";
            return 0;
        }
        int pick = _picks.front();
        _picks.pop_front();
        return pick;
    }
    double Value() override {
        ADD_FAILURE() << "texts are picked with Range";
        return 0;
    }

private:
    // Consumed from the front. Picks left over at the end are not reported, so a test that cares
    // about the number of reminders has to check the queue size itself.
    std::deque<int> _picks;
};

// The order matches push_local_remainder_1 to push_local_remainder_3 in AddReminderTerms, so pick
// 0 means the first text and pick 2 the third.
const char* const EnglishTexts[] = {"Your animals miss you!", "A new puzzle is waiting.", "Come and play again!"};

// One start of the game: what the preferences held before, what the platform answers to the three
// requests, and what must be cancelled, stored and logged as a result.
struct StartCase {
    const char* name;
    std::optional<std::string> stored;  // the key before the start
    std::deque<int> returnedIds;
    std::vector<int> expectCancelled;
    // nullopt means the key must be gone after the start, which is different from a key holding an
    // empty string.
    std::optional<std::string> expectStored;
    const char* expectWarning;  // nullptr: none
};

// Follows the ids through a whole start. With "7,x,9" stored, 7 and 9 are cancelled and x only
// gives a warning; the new ids 11, 12 and 13 then replace the old list. Answers of zero or below
// and repeats are left out of the stored list, so {5, 5, 6} becomes "5,6". When nothing usable
// comes back, the old "3" must not survive, so the key itself has to disappear.
TEST(LocalRemainderTest, EachStartCancelsTheStoredIdsAndStoresTheNewOnes) {
    const StartCase cases[] = {
        {"first start", std::nullopt, {11, 12, 13}, {}, "11,12,13", nullptr},
        {"the last start's ids", "4,5,6", {11, 12, 13}, {4, 5, 6}, "11,12,13", nullptr},
        {"empty pieces", ",,7,", {11, 12, 13}, {7}, "11,12,13", nullptr},
        {"a piece that is not a number", "7,x,9", {11, 12, 13}, {7, 9}, "11,12,13",
         "LocalRemainder: skipped stored id 'x': not a number"},
        {"the platform gives no notification", std::nullopt, {0, 21, 22}, {}, "21,22",
         "LocalRemainder: trying save incorrect id ='0'"},
        {"a negative id", std::nullopt, {-4, 21, 22}, {}, "21,22", "LocalRemainder: trying save incorrect id ='-4'"},
        {"the same id twice", std::nullopt, {5, 5, 6}, {}, "5,6", "LocalRemainder: storage already has id=5"},
        {"no notification at all", "3", {0, 0, 0}, {3}, std::nullopt,
         "LocalRemainder: trying save incorrect id ='0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Localization localization;
        AddReminderTerms(localization);
        MemoryPreferences preferences;
        // Has to happen before Initialize, which reads the old list. Without a stored value the
        // key stays absent, as on a first start.
        if (c.stored) preferences.SetString(LocalRemainder::ScheduledKey, *c.stored);
        RecordingPush push;
        push.ids = c.returnedIds;
        PickRandom random({0, 1, 2});
        // Created before Initialize runs so that the warnings logged during the start are
        // captured.
        LogCapture log;

        LocalRemainder remainder(push, preferences, localization, random, [] { return ChristmasEveMorning(); });
        remainder.Initialize();

        EXPECT_EQ(push.cancelled, c.expectCancelled);
        // The key's presence is compared on its own, because the "no notification at all" row
        // expects no key and has no text to compare.
        EXPECT_EQ(preferences.HasKey(LocalRemainder::ScheduledKey), c.expectStored.has_value());
        if (c.expectStored) {
            EXPECT_EQ(preferences.GetString(LocalRemainder::ScheduledKey), *c.expectStored);
        }
        // A row with a warning checks that the text is there, not how often: {0, 0, 0} offers
        // three unusable ids. A row without one demands a log free of warnings.
        if (c.expectWarning) {
            EXPECT_TRUE(log.Contains(c.expectWarning)) << c.expectWarning;
        } else {
            EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        }
        ASSERT_EQ(push.queued.size(), 3u) << "three reminders whatever the platform answers";
    }
}

// Checks date, title and body of each reminder. Picks {2, 2, 0} must give the third text twice and
// then the first, so a text may repeat within one start. The German row uses picks {1, 0, 2},
// which shows that a pick selects a message and the current language then selects its wording.
TEST(LocalRemainderTest, SchedulesThreeRemindersOneThreeAndFiveDaysAheadWithTheChosenTexts) {
    struct TextCase {
        const char* language;
        std::deque<int> picks;
        std::vector<std::string> expectTexts;
    };
    const TextCase cases[] = {
        {"en", {0, 1, 2}, {EnglishTexts[0], EnglishTexts[1], EnglishTexts[2]}},
        {"en", {2, 2, 0}, {EnglishTexts[2], EnglishTexts[2], EnglishTexts[0]}},  // repeats allowed
        {"de", {1, 0, 2}, {"Ein neues Rätsel wartet.", "Deine Tiere vermissen dich!", "Komm und spiel wieder!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Localization localization;
        AddReminderTerms(localization);
        // Set before Initialize, since the bodies are handed to the push service as finished text
        // and are not translated afterwards.
        localization.SetCurrentLanguage(c.language);
        MemoryPreferences preferences;
        RecordingPush push;
        PickRandom random(c.picks);
        const DateTimeOffset start = ChristmasEveMorning();

        // The temporary is gone at the end of this statement. The checks below can still run
        // because RecordingPush keeps its own copies of the title, body and date.
        LocalRemainder(push, preferences, localization, random, [&] { return start; }).Initialize();

        ASSERT_EQ(push.queued.size(), 3u);
        const int days[] = {1, 3, 5};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(push.queued[i].title, "Tumbledew");
            EXPECT_EQ(push.queued[i].body, c.expectTexts[i]);
            // The start is 08:30 UTC on 24 December, so the reminders are due at 08:30 UTC on the
            // 25th, 27th and 29th. The offset is compared separately because equal instants can
            // carry different offsets.
            EXPECT_EQ(push.queued[i].date.utc, DaysAfter(start, days[i])) << "reminder " << i;
            EXPECT_EQ(push.queued[i].date.offset, start.offset);
        }
    }
}

TEST(LocalRemainderTest, TheStoredIdsAreSavedBeforeInitializeReturns) {
    // A crash right after the start must not leave the next start with nothing to cancel.
    struct SaveCounter final : IPreferences {
        bool HasKey(std::string_view key) const override { return inner.HasKey(key); }
        int GetInt(std::string_view key, int d) const override { return inner.GetInt(key, d); }
        void SetInt(std::string_view key, int v) override {
            inner.SetInt(key, v);
            savedLast = false;
        }
        std::string GetString(std::string_view key, std::string_view d) const override {
            return inner.GetString(key, d);
        }
        void SetString(std::string_view key, std::string_view v) override {
            inner.SetString(key, v);
            savedLast = false;
        }
        void DeleteKey(std::string_view key) override {
            inner.DeleteKey(key);
            savedLast = false;
        }
        // Each write or delete clears the flag and only Save sets it. It is therefore true at the
        // end only if Save was called and nothing was changed after the last call; a start that
        // saves too early fails just like one that does not save.
        void Save() override { savedLast = true; }
        // Holds the real values, so the code under test reads back what it wrote while the wrapper
        // watches the order of calls.
        MemoryPreferences inner;
        bool savedLast = false;
    } preferences;
    Localization localization;
    AddReminderTerms(localization);
    RecordingPush push;
    PickRandom random({0, 0, 0});
    LocalRemainder(push, preferences, localization, random, [] { return ChristmasEveMorning(); }).Initialize();
    EXPECT_TRUE(preferences.savedLast);
}

// A piece counts only if the whole of it is a number: "5x" is dropped, not read as 5, while the
// spaces in " 8 , 9" do no harm. Zero and negative values are kept here; holding them back from
// the platform is left to LocalPushService::CancelNotification.
TEST(LocalRemainderTest, ParsesStoredIdsAsTheyWereJoined) {
    struct ParseCase {
        const char* stored;
        std::vector<int> ids;
    };
    const ParseCase cases[] = {
        {"", {}}, {",,7,", {7}}, {"1,2,3", {1, 2, 3}}, {" 8 , 9", {8, 9}}, {"-2,0,5", {-2, 0, 5}}, {"5x,6", {6}},
        {"99999999999,4", {4}},  // out of range for an id
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LocalRemainder::ParseIds(c.stored), c.ids);
    }
}

// --- LocalPushService over a recording manager ---

class RecordingManager final : public INotificationManager {
public:
    void Initialize(const std::vector<NotificationChannel>& c) override { channels = c; }
    // With gives set to false no id is used up. Otherwise only the id is filled in, counting up
    // from 41; the title, text, channel and time are for the service to set before it calls
    // Schedule.
    std::optional<ScheduledNotification> CreateNotification() override {
        if (!gives) return std::nullopt;
        ScheduledNotification n;
        n.id = nextId++;
        return n;
    }
    void Schedule(const ScheduledNotification& n) override { scheduled.push_back(n); }
    void Cancel(int id) override { cancelled.push_back(id); }

    bool gives = true;
    int nextId = 41;
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> scheduled;
    std::vector<int> cancelled;
};

// No push is queued here, so the channel must already be registered by the constructor.
TEST(LocalPushServiceTest, SetsUpTheOffersChannelOnce) {
    RecordingManager manager;
    LocalPushService service(manager);
    ASSERT_EQ(manager.channels.size(), 1u);
    EXPECT_EQ(manager.channels[0].id, "offers");
    EXPECT_EQ(manager.channels[0].name, "Hello");
    EXPECT_EQ(manager.channels[0].description, "Notifications");
}

TEST(LocalPushServiceTest, SchedulesTheNotificationAndReturnsItsId) {
    RecordingManager manager;
    LocalPushService service(manager);
    const DateTimeOffset when = ChristmasEveMorning().AddDays(3);
    // The returned 41 is the id that the manager gave in CreateNotification. Callers need exactly
    // this number to cancel the notification later.
    EXPECT_EQ(service.QueuePush("Tumbledew", "Come and play again!", when), 41);
    ASSERT_EQ(manager.scheduled.size(), 1u);
    const auto& n = manager.scheduled[0];
    EXPECT_EQ(n.id, 41);
    EXPECT_EQ(n.title, "Tumbledew");
    EXPECT_EQ(n.text, "Come and play again!");
    EXPECT_EQ(n.channelId, "offers");
    EXPECT_EQ(n.deliveryTime.utc, when.utc) << "the same instant, in the device's own offset";
}

// Zero is the "no notification" answer that LocalRemainder refuses to store. The service must stop
// before Schedule, as there is no notification to fill in.
TEST(LocalPushServiceTest, NoNotificationFromThePlatformGivesZeroAndSchedulesNothing) {
    RecordingManager manager;
    manager.gives = false;
    LocalPushService service(manager);
    EXPECT_EQ(service.QueuePush("Tumbledew", "text", ChristmasEveMorning()), 0);
    EXPECT_TRUE(manager.scheduled.empty());
}

// Of 0, -3, 7 and 1 only 7 and 1 get through, in the order they were asked for.
TEST(LocalPushServiceTest, CancelsOnlyIdsAboveZero) {
    RecordingManager manager;
    LocalPushService service(manager);
    for (int id : {0, -3, 7, 1}) service.CancelNotification(id);
    EXPECT_THAT(manager.cancelled, ElementsAre(7, 1));
}

// The stored time is UTC and the text shows UTC plus the offset. In the second row 02:00 on 1
// January with -300 minutes becomes 21:00 on 31 December, so day, month and year must all follow
// the shift. The third row has an offset that is not a whole number of hours.
TEST(DateTimeOffsetTest, WritesTheLocalWallTimeWithItsOffset) {
    using namespace std::chrono;
    struct Case {
        DateTimeOffset time;
        const char* text;
    };
    const Case cases[] = {
        {ChristmasEveMorning(), "2026-12-24T09:30:00+01:00"},
        {{sys_days{year{2026} / January / 1} + 2h, minutes(-300)}, "2025-12-31T21:00:00-05:00"},
        {{sys_days{year{2026} / March / 1}, minutes(330)}, "2026-03-01T05:30:00+05:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.time.ToString(), c.text);
}

}  // namespace
}  // namespace td::testing
