// The desktop side of the reminders. Sections: the list file and its manager; a whole start on
// the real manager; delivery; notify-send run for real against a stand-in; the timer units.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <stdlib.h>

#include <fstream>

#include "engagement/reminders/DesktopReminders.h"
#include "engagement/reminders/LocalRemainder.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "tests/engagement/reminders/ReminderTestSupport.h"

namespace td::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Argv = std::vector<std::string>;

// Widens whole seconds to the system clock's own time point. Its return type is also that of the
// lambda in DeliverAt, which plays the clock.
std::chrono::system_clock::time_point At(std::chrono::sys_seconds t) { return t; }

// The due time is UTC; the 60 minutes are only the local offset stored beside it and do not shift
// the moment of delivery.
ScheduledNotification Reminder(int id, std::chrono::sys_seconds due, std::string title = "Tumbledew",
                               std::string text = "Come and play again!") {
    ScheduledNotification r;
    r.id = id;
    r.channelId = "offers";
    r.title = std::move(title);
    r.text = std::move(text);
    r.deliveryTime = {due, std::chrono::minutes(60)};
    return r;
}

// Keeps the order of the list, so ElementsAre on the result checks the order as well as the ids.
std::vector<int> Ids(const ReminderList& list) {
    std::vector<int> ids;
    for (const auto& r : list.reminders) ids.push_back(r.id);
    return ids;
}

// Shows nothing on screen; keeps what it was asked to show.
struct FakeNotifier {
    std::vector<Argv> shown;
    // Set to false, the fake reports a failed show and records nothing. It is read on each call,
    // so a test may switch it between two runs.
    bool works = true;
    // The returned function points back at this object, which therefore has to outlive it.
    Notifier Get() {
        return [this](const Argv& argv) {
            if (works) shown.push_back(argv);
            return works;
        };
    }
};

// --- the list file and the manager over it ---

class DesktopManagerTest : public ::testing::Test {
protected:
    // Each call gives a manager that knows nothing but the folder, which is how these tests play a
    // new process. The first channel id, "offers", is the one that later turns up in the stored
    // reminders.
    DesktopNotificationManager MakeManager() {
        DesktopNotificationManager manager(dir.Path());
        manager.Initialize({{"offers", "Hello", "Notifications"}});
        return manager;
    }
    int Add(DesktopNotificationManager& manager, std::chrono::sys_seconds due, std::string text = "text") {
        auto n = manager.CreateNotification();
        // EXPECT and a return of 0 instead of ASSERT, because ASSERT only works in functions that
        // return void.
        EXPECT_TRUE(n.has_value());
        if (!n) return 0;
        n->title = "Tumbledew";
        n->text = std::move(text);
        n->deliveryTime = {due, std::chrono::minutes(60)};
        manager.Schedule(*n);
        return n->id;
    }
    TempDir dir;
    const DateTimeOffset start = ChristmasEveMorning();
};

TEST_F(DesktopManagerTest, ScheduledRemindersSurviveARestart) {
    {
        // The manager is gone at the end of this block, so nothing it held in memory can help the
        // read that follows.
        auto manager = MakeManager();
        Add(manager, DaysAfter(start, 1), "one");
        Add(manager, DaysAfter(start, 3), "three");
    }
    // A new process: nothing but the file carries the list over.
    ReminderList list = ReadReminderList(dir.Path());
    ASSERT_EQ(list.reminders.size(), 2u);
    EXPECT_EQ(list.reminders[0].text, "one");
    EXPECT_EQ(list.reminders[0].title, "Tumbledew");
    EXPECT_EQ(list.reminders[0].channelId, "offers");
    EXPECT_EQ(list.reminders[0].deliveryTime, (DateTimeOffset{DaysAfter(start, 1), std::chrono::minutes(60)}));
    EXPECT_EQ(list.reminders[1].text, "three");
}

TEST_F(DesktopManagerTest, IdsAreNeverHandedOutTwiceEvenAfterTheirRemindersAreGone) {
    std::vector<int> first;
    {
        auto manager = MakeManager();
        for (int d : {1, 3, 5}) first.push_back(Add(manager, DaysAfter(start, d)));
        // Empties the list but not its lastId, which stays 3 in the file. That is why the next
        // manager hands out 4, not 1.
        for (int id : first) manager.Cancel(id);
    }
    EXPECT_THAT(first, ElementsAre(1, 2, 3));
    EXPECT_TRUE(ReadReminderList(dir.Path()).reminders.empty());
    auto manager = MakeManager();
    EXPECT_EQ(Add(manager, DaysAfter(start, 1)), 4);
}

TEST_F(DesktopManagerTest, IdsThatRunPastTheLargestIntStartAgainWithoutReplacingAReminder) {
    ReminderList stored;
    // One below the largest int: the first reminder takes INT_MAX itself, and the next number
    // would overflow. Counting starts again at 1 instead, never at 0 or below.
    stored.lastId = INT_MAX - 1;
    ASSERT_TRUE(WriteReminderList(dir.Path(), stored));
    auto manager = MakeManager();
    std::vector<int> ids;
    for (int d : {1, 2, 3, 4}) ids.push_back(Add(manager, DaysAfter(start, d)));
    EXPECT_THAT(ids, ElementsAre(INT_MAX, 1, 2, 3));
    // New reminders go to the end, so the list is in the order of scheduling and not sorted by id.
    EXPECT_THAT(Ids(ReadReminderList(dir.Path())), ElementsAre(INT_MAX, 1, 2, 3));
}

// Opening a FIFO for reading normally waits for a writer, so a plain read here would hang the
// start forever. That the read comes back at all is half of the test.
TEST_F(DesktopManagerTest, AListThatIsAFifoOrTooLargeIsRefusedAndReplaced) {
    const std::string path = ReminderListPath(dir.Path()).string();
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "too large");
        std::filesystem::remove(path);
        if (fifo) ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        else ASSERT_TRUE(WriteFileAtomically(path, std::string(MaxDataFileBytes + 1, ' ')));
        LogCapture log;
        EXPECT_TRUE(ReadReminderList(dir.Path()).reminders.empty());
        EXPECT_TRUE(log.ContainsSubstring("is refused")) << "what was refused is told about";
        auto manager = MakeManager();
        const int id = Add(manager, DaysAfter(start, 1));
        // The new reminder is the only entry: the refused file was replaced by an ordinary one,
        // not written into.
        EXPECT_THAT(Ids(ReadReminderList(dir.Path())), ElementsAre(id));
    }
}

TEST_F(DesktopManagerTest, CancelTakesOnlyThatReminderOff) {
    auto manager = MakeManager();
    const int a = Add(manager, DaysAfter(start, 1));
    const int b = Add(manager, DaysAfter(start, 3));
    manager.Cancel(a);
    // Cancelling an id that is not on the list must leave the other reminders alone.
    manager.Cancel(99);  // never scheduled
    EXPECT_THAT(Ids(ReadReminderList(dir.Path())), ElementsAre(b));
}

TEST_F(DesktopManagerTest, ACorruptListIsLoggedAndTreatedAsEmpty) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Some rows are not JSON at all, others are sound JSON of the wrong shape. A version other
    // than 1 counts as corrupt even with a valid list, so raising the version number makes older
    // lists read as empty.
    const Case cases[] = {
        {"empty file", ""},
        {"cut short", "{\"version\": 1, \"reminders\": [{\"id\": 1,"},
        {"not an object", "[1, 2, 3]"},
        {"another version", "{\"version\": 2, \"reminders\": []}"},
        {"no list", "{\"version\": 1, \"lastId\": 3}"},
        {"binary", "\x89PNG\r\n\x1a\n\xff\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomically(ReminderListPath(dir.Path()).string(), c.text));
        LogCapture log;
        EXPECT_TRUE(ReadReminderList(dir.Path()).reminders.empty());
        EXPECT_TRUE(log.ContainsSubstring("is not a reminder list")) << "a corrupt list is told about";

        // The next change writes a sound list in its place.
        auto manager = MakeManager();
        const int id = Add(manager, DaysAfter(start, 1));
        EXPECT_THAT(Ids(ReadReminderList(dir.Path())), ElementsAre(id));
    }
}

// Ids 1 and 5 stay, the latter although it has no offsetMinutes. Four entries go, with one warning
// each: an id that is a string, a missing text, a repeated id and a bare number.
TEST_F(DesktopManagerTest, BadEntriesAreSkippedAndTheRestKept) {
    const char* text = R"({"version": 1, "lastId": 2, "reminders": [
        {"id": 1, "title": "Tumbledew", "text": "kept", "due": 1797000000, "offsetMinutes": 60},
        {"id": "two", "title": "Tumbledew", "text": "bad id", "due": 1797000000},
        {"id": 3, "title": "Tumbledew", "due": 1797000000},
        {"id": 1, "title": "Tumbledew", "text": "same id again", "due": 1797000000},
        42,
        {"id": 5, "title": "Tumbledew", "text": "also kept", "due": 1797100000}
    ]})";
    ASSERT_TRUE(WriteFileAtomically(ReminderListPath(dir.Path()).string(), text));
    LogCapture log;
    ReminderList list = ReadReminderList(dir.Path());
    EXPECT_THAT(Ids(list), ElementsAre(1, 5));
    // The file claims lastId 2 but holds id 5. Trusting the 2 would soon hand out 5 a second time,
    // so the larger number wins.
    EXPECT_EQ(list.lastId, 5) << "the highest id seen, so it is not handed out again";
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
}

TEST_F(DesktopManagerTest, TextsComeBackExactly) {
    ReminderList list;
    list.lastId = 9;
    // Quote, backslash, newline and characters outside ASCII each need their own care in JSON;
    // losing one would change what the player reads.
    list.reminders.push_back(Reminder(9, DaysAfter(start, 1), "Tumble\"dew\\", "Komm\nund spiel — wieder! 🐮"));
    ReminderList read;
    std::string error;
    ASSERT_TRUE(ParseReminderList(FormatReminderList(list), read, error)) << error;
    ASSERT_EQ(read.reminders.size(), 1u);
    EXPECT_EQ(read.reminders[0].title, "Tumble\"dew\\");
    EXPECT_EQ(read.reminders[0].text, "Komm\nund spiel — wieder! 🐮");
    EXPECT_EQ(read.lastId, 9);
}

TEST_F(DesktopManagerTest, NoReminderWhenTheDataFolderCannotBeMade) {
    // A file where the folder should be: even root cannot make a folder there.
    ASSERT_TRUE(WriteFileAtomically((dir.Path() / "blocked").string(), "x"));
    DesktopNotificationManager manager(dir.Path() / "blocked");
    LocalPushService push(manager);
    LogCapture log;
    // An id of 0 means that nothing was scheduled; real ids start at 1.
    EXPECT_EQ(push.QueuePush("Tumbledew", "text", start), 0);
    EXPECT_TRUE(log.ContainsSubstring("no place for reminders"));
}

// --- the whole start, on the real manager ---

TEST_F(DesktopManagerTest, ASecondStartHoursLaterReplacesTheRemindersCountedFromItself) {
    Localization localization;
    AddReminderTerms(localization);
    MemoryPreferences preferences;
    Random random(7);
    // Builds manager, push service and reminder scheduler anew, as each start of the game does.
    // What one start leaves for the next lies in the data folder and in the preferences, so both
    // have to outlive the call.
    auto runStart = [&](DateTimeOffset now) {
        DesktopNotificationManager manager(dir.Path());
        LocalPushService push(manager);
        LocalRemainder(push, preferences, localization, random, [now] { return now; }).Initialize();
    };

    runStart(start);
    EXPECT_EQ(preferences.GetString(LocalRemainder::ScheduledKey), "1,2,3");

    const DateTimeOffset later{start.utc + std::chrono::hours(5), start.offset};
    runStart(later);
    ReminderList list = ReadReminderList(dir.Path());
    // The ids go on from 3, so the second start gets 4, 5 and 6. Without the cancelling, all six
    // would be listed and the player would be reminded twice.
    EXPECT_THAT(Ids(list), ElementsAre(4, 5, 6)) << "the first start's three are cancelled";
    EXPECT_EQ(preferences.GetString(LocalRemainder::ScheduledKey), "4,5,6");
    ASSERT_EQ(list.reminders.size(), 3u);
    const int days[] = {1, 3, 5};
    for (size_t i = 0; i < 3; ++i) {
        // Counted from the later start: the first is due 24 hours after it, which is 29 hours
        // after the first start.
        EXPECT_EQ(list.reminders[i].deliveryTime.utc, DaysAfter(later, days[i]));
        EXPECT_EQ(list.reminders[i].title, "Tumbledew");
        // The text is drawn at random from these terms, so the test accepts any of them rather
        // than depend on the seed.
        EXPECT_THAT((std::vector<std::string>{"Your animals miss you!", "A new puzzle is waiting.",
                                              "Come and play again!"}),
                    ::testing::Contains(list.reminders[i].text));
    }
}

// --- delivery ---

class DeliveryTest : public DesktopManagerTest {
protected:
    // Writes the list straight to the file without a manager, since delivery works from the file
    // alone. The reminders fall due one, three and five days after the start.
    void SetUp() override {
        ReminderList list;
        list.reminders = {Reminder(1, DaysAfter(start, 1), "Tumbledew", "one day"),
                          Reminder(2, DaysAfter(start, 3), "Tumbledew", "three days"),
                          Reminder(3, DaysAfter(start, 5), "Tumbledew", "five days")};
        list.lastId = 3;
        ASSERT_TRUE(WriteReminderList(dir.Path(), list));
    }
    // Delivers as if the clock stood at the given time and returns how many reminders were shown.
    int DeliverAt(std::chrono::sys_seconds t) {
        return DeliverDueReminders(dir.Path(), [t] { return At(t); }, notifier.Get());
    }
    FakeNotifier notifier;
};

TEST_F(DeliveryTest, ShowsEachDueReminderExactlyOnce) {
    // The border is exact: one second early shows nothing, the due second itself counts as due.
    EXPECT_EQ(DeliverAt(DaysAfter(start, 1) - std::chrono::seconds(1)), 0);
    EXPECT_TRUE(notifier.shown.empty()) << "nothing before its time";

    EXPECT_EQ(DeliverAt(DaysAfter(start, 1)), 1);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0], (Argv{"notify-send", "--app-name=Tumbledew", "--", "Tumbledew", "one day"}));
    // Fifteen minutes is the timer's own step. The reminder left the list when it was shown, so
    // the following run does not repeat it.
    EXPECT_EQ(DeliverAt(DaysAfter(start, 1) + std::chrono::minutes(15)), 0) << "the next quarter hour";
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_THAT(Ids(ReadReminderList(dir.Path())), ElementsAre(2, 3));
}

TEST_F(DeliveryTest, AComputerOffForAWeekShowsTheMissedOnesOnceEarliestFirst) {
    // By day seven all three are overdue, and one run shows them all, in the order they were due.
    EXPECT_EQ(DeliverAt(DaysAfter(start, 7)), 3);
    // The text is the last argument of the command, so back() tells which reminder it was.
    ASSERT_EQ(notifier.shown.size(), 3u);
    EXPECT_EQ(notifier.shown[0].back(), "one day");
    EXPECT_EQ(notifier.shown[1].back(), "three days");
    EXPECT_EQ(notifier.shown[2].back(), "five days");
    EXPECT_EQ(DeliverAt(DaysAfter(start, 8)), 0);
    EXPECT_TRUE(ReadReminderList(dir.Path()).reminders.empty());
}

TEST_F(DeliveryTest, AReminderThatCouldNotBeShownStaysForTheNextRun) {
    notifier.works = false;
    LogCapture log;
    EXPECT_EQ(DeliverAt(DaysAfter(start, 1)), 0);
    EXPECT_TRUE(log.ContainsSubstring("could not show #1"));
    // A failed show must not cost the player the reminder, so the list is unchanged, including the
    // one that was due.
    EXPECT_THAT(Ids(ReadReminderList(dir.Path())), ElementsAre(1, 2, 3));

    notifier.works = true;
    // The retry shows only reminder 1; the second is not due for almost two more days.
    EXPECT_EQ(DeliverAt(DaysAfter(start, 1) + std::chrono::minutes(15)), 1);
    EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST_F(DeliveryTest, AListThatCannotBeWrittenShowsNothingRatherThanTheSameReminderAgainAndAgain) {
    // A folder where the temp file goes: the atomic write fails, even for root.
    std::filesystem::create_directory(ReminderListPath(dir.Path()).string() + ".tmp");
    LogCapture log;
    // Reminder 1 is due here, so there would be something to show. If it were shown while the list
    // could not be updated, it would still be listed and pop up again every quarter hour.
    EXPECT_EQ(DeliverAt(DaysAfter(start, 2)), 0);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_TRUE(log.ContainsSubstring("none shown"));
}

// Everything after "--" is plain words to notify-send, so a title that begins with a dash cannot
// become an option. Each text has to arrive as one argument, unchanged.
TEST_F(DeliveryTest, TitlesAndTextsAreSeparateArgumentsNeverAShellLine) {
    struct Case {
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"--help", "-u critical"},                  // options stay words after "--"
        {"$(touch /tmp/x)", "`reboot`; rm -rf ~"},  // nothing is interpreted
        {"Tumbledew", "Komm \"und\" spiel 'wieder'!\nBis bald."},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        notifier.shown.clear();
        ReminderList list;
        // Due at the very moment of delivery. Each case overwrites the whole list, so nothing is
        // left over from the case before.
        list.reminders = {Reminder(++id, start.utc, c.title, c.text)};
        list.lastId = id;
        ASSERT_TRUE(WriteReminderList(dir.Path(), list));
        EXPECT_EQ(DeliverAt(start.utc), 1);
        ASSERT_EQ(notifier.shown.size(), 1u);
        EXPECT_EQ(notifier.shown[0], (Argv{"notify-send", "--app-name=Tumbledew", "--", c.title, c.text}));
    }
}

// No exit code means the arguments are not a reminder command and the game should start as usual.
// 2 means the command lacks its data folder, 0 that the delivery ran.
TEST_F(DeliveryTest, TheDeliverCommandReadsItsDataFolder) {
    struct Case {
        Argv args;
        std::optional<int> exitCode;
        size_t shown;
    };
    // The command reads the real clock: these are due whatever today is.
    ReminderList list;
    // Due one, two and three hours after the start of 1970.
    for (int id : {1, 2, 3}) list.reminders.push_back(Reminder(id, std::chrono::sys_seconds(std::chrono::hours(id))));
    list.lastId = 3;
    ASSERT_TRUE(WriteReminderList(dir.Path(), list));
    const std::string folder = dir.Path().string();
    // The order matters: the last case empties the list, so a further case that expects reminders
    // would have to write them again.
    const Case cases[] = {
        {{}, std::nullopt, 0},
        {{"--headless", "--data-dir", folder}, std::nullopt, 0},  // the game itself
        {{"--deliver-reminders", "--lang", "de"}, 2, 0},
        {{"--deliver-reminders", "--data-dir", folder}, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args[0] + " " + c.args.back());
        notifier.shown.clear();
        LogCapture log;
        EXPECT_EQ(RunReminderCommand(c.args, notifier.Get()), c.exitCode);
        EXPECT_EQ(notifier.shown.size(), c.shown);
    }
}

// --- the real notify-send call, with a stand-in program on PATH ---

class FakeNotifySendTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto bin = dir.Path() / "bin";
        std::filesystem::create_directories(bin);
        // Writes each argument it gets, NUL-terminated, so the test sees exactly what arrived.
        WriteScript(bin / "notify-send",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$TD_NOTIFY_OUT\"\n");
        // Ends with status 1, like a notify-send that could not reach the desktop.
        WriteScript(bin / "notify-fails", "#!/bin/sh\nexit 1\n");
        const char* path = std::getenv("PATH");
        // Copied at once, because setenv may overwrite or move the text that getenv points to.
        _oldPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + _oldPath).c_str(), 1);
        // The script inherits this variable and learns from it where to write its arguments.
        setenv("TD_NOTIFY_OUT", (dir.Path() / "args").c_str(), 1);
    }
    // The environment belongs to the whole process; without this, later tests would search a
    // folder that no longer exists.
    void TearDown() override {
        setenv("PATH", _oldPath.c_str(), 1);
        unsetenv("TD_NOTIFY_OUT");
    }
    static void WriteScript(const std::filesystem::path& path, const std::string& text) {
        // The stream is a temporary and closes at the end of this statement. The system refuses to
        // run a file that is still open for writing, so keeping it in a variable could break the
        // tests.
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    Argv ArgumentsReceived() const {
        auto text = ReadWholeFile((dir.Path() / "args").string());
        Argv args;
        if (!text) return args;
        size_t begin = 0;
        for (size_t end; (end = text->find('\0', begin)) != std::string::npos; begin = end + 1)
            args.push_back(text->substr(begin, end - begin));
        return args;
    }
    TempDir dir;
    std::string _oldPath;
};

TEST_F(FakeNotifySendTest, EveryArgumentArrivesAsItWasWithoutAShell) {
    const auto reminder = Reminder(1, ChristmasEveMorning().utc, "--version", "$(id) `id` ; | & \"'\nnext line *");
    ASSERT_TRUE(RunNotifySend(NotifySendArguments(reminder)));
    // The program name is missing here because "$@" in the script holds only the arguments after
    // it. The substitutions, quotes and newline arrive as typed, which a shell in between would
    // have changed.
    EXPECT_EQ(ArgumentsReceived(),
              (Argv{"--app-name=Tumbledew", "--", "--version", "$(id) `id` ; | & \"'\nnext line *"}));
}

TEST_F(FakeNotifySendTest, AFailingOrMissingProgramIsAFailedShow) {
    LogCapture log;
    // The program starts but exits with 1: that counts as not shown, just like a program that is
    // not found.
    EXPECT_FALSE(RunNotifySend({"notify-fails", "x"}));
    EXPECT_FALSE(RunNotifySend({"no-such-program-td", "x"}));
    EXPECT_TRUE(log.ContainsSubstring("can't run no-such-program-td"));
}

// --- the timer units ---

TEST(ReminderTimerTest, TheUnitFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expect;
    };
    // An empty or relative XDG value is treated as if it were not set. With neither variable the
    // result is an empty path, which the installer takes as having no place for the units.
    const Case cases[] = {
        {"/cfg", "/home/ann", "/cfg/systemd/user"},
        {nullptr, "/home/ann", "/home/ann/.config/systemd/user"},
        {"", "/home/ann", "/home/ann/.config/systemd/user"},
        {"relative/cfg", "/home/ann", "/home/ann/.config/systemd/user"},  // XDG wants absolute paths
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        EXPECT_EQ(UserUnitDirectory(c.xdg, c.home), std::filesystem::path(c.expect));
    }
}

// systemd expands % everywhere but $ only in arguments, not in the program's path. So % is doubled
// in both, while $ is doubled only when isProgram is false; doubling it in the path would name
// another file.
TEST(ReminderTimerTest, QuotesEachWordForSystemd) {
    struct Case {
        const char* word;
        bool isProgram;
        const char* quoted;
    };
    const Case cases[] = {
        {"/usr/games/tumbledew", true, "\"/usr/games/tumbledew\""},
        {"/home/ann/My Games/tumbledew", true, "\"/home/ann/My Games/tumbledew\""},
        {"/data/100%/x", false, "\"/data/100%%/x\""},    // no % expansion
        {"/data/$HOME/x", false, "\"/data/$$HOME/x\""},  // no variable
        {"/games/$5/tumbledew", true, "\"/games/$5/tumbledew\""},  // the program's path has no variables
        {"/a\"b\\c", false, "\"/a\\\"b\\\\c\""},         // C escapes inside the quotes
        {"/a\nb\tc\x01", false, "\"/a\\nb\\tc\\x01\""},
        {"/tmp/ünïcode", false, "\"/tmp/ünïcode\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(QuoteSystemdWord(c.word, c.isProgram), c.quoted);
    }
}

class TimerInstallTest : public ::testing::Test {
protected:
    // The defaults are awkward on purpose: a space in the program's path, a space and a percent
    // sign in the data folder. The units go below the temporary home, never into the real one.
    ReminderTimerSetup Setup(std::string executable = "/opt/Tumble Dew/tumbledew") {
        return {UserUnitDirectory(nullptr, home.Path().c_str()), executable, home.Path() / "data 100%"};
    }
    // Records each batch of commands instead of running it and reports success, so no test touches
    // the user's systemd.
    CommandRunner Runner() {
        return [this](const std::vector<Argv>& commands) {
            runs.push_back(commands);
            return true;
        };
    }
    std::string Read(const char* name) const {
        // A missing file reads as a visible word, so a failed check says what is wrong instead of
        // comparing with an empty text.
        return ReadWholeFile((home.Path() / ".config/systemd/user" / name).string()).value_or("<missing>");
    }
    TempDir home;
    std::vector<std::vector<Argv>> runs;
};

TEST_F(TimerInstallTest, WritesATimerEveryQuarterHourAndAServiceThatDelivers) {
    EXPECT_EQ(InstallReminderTimer(Setup(), Runner()), TimerInstall::Installed);

    const std::string service = Read("tumbledew-reminders.service");
    EXPECT_THAT(service, HasSubstr("\n[Service]\nType=oneshot\n"));
    // The folder "data 100%" appears as "data 100%%", in quotes, so systemd hands it over as one
    // argument with a single percent sign.
    EXPECT_THAT(service, HasSubstr("\nExecStart=\"/opt/Tumble Dew/tumbledew\" --deliver-reminders --data-dir \"" +
                                   home.Path().string() + "/data 100%%\"\n"));
    const std::string timer = Read("tumbledew-reminders.timer");
    // Runs at minutes 0, 15, 30 and 45. Persistent makes systemd catch up on a run that was missed
    // while the computer was off.
    EXPECT_THAT(timer, HasSubstr("\n[Timer]\nOnCalendar=*:0/15\nPersistent=true\n"));
    EXPECT_THAT(timer, HasSubstr("\n[Install]\nWantedBy=timers.target\n"));

    // This link is what "systemctl enable" would create. The installer makes it itself, which is
    // why no enable command is among the recorded ones.
    const auto link = home.Path() / ".config/systemd/user/timers.target.wants/tumbledew-reminders.timer";
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << "enabled, so it also starts at the next login";
    EXPECT_EQ(std::filesystem::read_symlink(link), home.Path() / ".config/systemd/user/tumbledew-reminders.timer");

    ASSERT_EQ(runs.size(), 1u);
    // The order counts: systemd has to reload the unit files before it can start a timer it has
    // not read yet.
    EXPECT_EQ(runs[0], (std::vector<Argv>{{"systemctl", "--user", "daemon-reload"},
                                          {"systemctl", "--user", "start", "tumbledew-reminders.timer"}}));
}

// The path in the condition is written without quotes, so spaces stay as they are and only % is
// doubled. A path with a newline or backslash gets no condition, and the service then runs
// unconditionally.
TEST_F(TimerInstallTest, TheServiceRunsOnlyWhileTheProgramIsThere) {
    struct Case { const char* program; const char* condition; };
    const Case cases[] = {
        {"/usr/bin/tumbledew", "\nConditionPathExists=/usr/bin/tumbledew\n"},
        {"/opt/Tumble Dew/tumbledew", "\nConditionPathExists=/opt/Tumble Dew/tumbledew\n"},
        {"/opt/100% kids/tumbledew", "\nConditionPathExists=/opt/100%% kids/tumbledew\n"},
        {"/opt/two\nlines/tumbledew", nullptr},  // systemd would read a second line: no condition at all
        {"/opt/back\\slash/tumbledew", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string service = ReminderServiceUnitText(Setup(c.program));
        // Matching the Description line together with the condition also pins the place: directly
        // below it, in the same section.
        if (c.condition) EXPECT_THAT(service, HasSubstr(std::string("\nDescription=Tumbledew reminders") + c.condition));
        else EXPECT_THAT(service, Not(HasSubstr("Condition")));
    }
}

TEST_F(TimerInstallTest, AnotherStartWithTheSameSetupTouchesNothing) {
    ASSERT_EQ(InstallReminderTimer(Setup(), Runner()), TimerInstall::Installed);
    // The units on disk already say what this setup would write, so the second start neither
    // rewrites them nor runs a command.
    EXPECT_EQ(InstallReminderTimer(Setup(), Runner()), TimerInstall::Unchanged);
    EXPECT_EQ(runs.size(), 1u) << "systemd is asked only when a file changed";
}

TEST_F(TimerInstallTest, AMovedGameRewritesTheServiceAndReloads) {
    ASSERT_EQ(InstallReminderTimer(Setup(), Runner()), TimerInstall::Installed);
    // Only the program's path differs, but that changes the service file, and one changed file is
    // enough for a second batch of commands.
    EXPECT_EQ(InstallReminderTimer(Setup("/usr/games/tumbledew"), Runner()), TimerInstall::Installed);
    EXPECT_THAT(Read("tumbledew-reminders.service"), HasSubstr("ExecStart=\"/usr/games/tumbledew\" "));
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(TimerInstallTest, WithoutAHomeThereIsNoTimer) {
    LogCapture log;
    ReminderTimerSetup setup = Setup();
    // An empty folder, as for a user with neither XDG_CONFIG_HOME nor HOME. Installing then fails
    // with one warning and before any command is run.
    setup.unitDirectory = UserUnitDirectory(nullptr, nullptr);
    EXPECT_EQ(InstallReminderTimer(setup, Runner()), TimerInstall::Failed);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace td::testing
