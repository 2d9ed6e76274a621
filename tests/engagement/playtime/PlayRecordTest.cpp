/*
 * Checks a record of play sessions kept as one line of JSON per session. Sessions go out through
 * Append and come back when a new PlayRecordFile opens the same path, so most tests write with one
 * object and read with another. Damaged lines are skipped and counted without losing the whole
 * ones around them, and old or surplus sessions are dropped as new ones arrive. The last test
 * kills a real child process during a write and checks that the earlier file is intact.
 */
#include "engagement/playtime/PlayRecord.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>


#include "engine/core/Log.h"
#include "tests/common/TempDir.h"

namespace td {
namespace {

using testing::TempDir;

// The end time drops the fraction: a start of 1000 with 99.5 seconds ends at 1099, while the
// seconds field keeps 99.5.
PlaySession Session(std::string game, std::int64_t start, double seconds, int rounds = 1) {
    return {std::move(game), "element_set_1", start, start + static_cast<std::int64_t>(seconds), seconds, rounds};
}

TEST(PlayRecordTest, SessionsSurviveAReopen) {
    TempDir dir;
    const std::string path = dir.File("playrecord.jsonl");
    const PlaySession a = Session("Feed", 1'800'000'000, 300, 4);
    // Covers the corners of the format: an empty second field, a fractional duration and zero
    // rounds must all come back equal.
    const PlaySession b{"Maze", "", 1'800'000'400, 1'800'000'500, 99.5, 0};
    {
        PlayRecordFile record(path);
        EXPECT_TRUE(record.Append(a));
        EXPECT_TRUE(record.Append(b));
    }
    PlayRecordFile again(path);
    EXPECT_EQ(again.Sessions(), (std::vector<PlaySession>{a, b}));
}

TEST(PlayRecordTest, ReadsEveryWholeLineAndSkipsTheRest) {
    const std::string good = FormatPlaySession(Session("Feed", 100, 60));
    struct Case {
        const char* name;
        std::string text;
        size_t sessions;
        int skipped;
    };
    // Blank lines are not counted as skipped, and a last line without a newline still counts if it
    // is whole. The garbage string is given its length of 4 because it starts with a NUL byte,
    // which would otherwise end it at once.
    const Case cases[] = {
        {"a torn last line", good + "\n" + good.substr(0, good.size() / 2), 1, 1},
        {"no newline after the last line", good + "\n" + good, 2, 0},
        {"blank lines", "\n" + good + "\n\n", 1, 0},
        {"a line that is not an object", "[1,2]\n" + good + "\n", 1, 1},
        {"a missing field", R"({"game":"Feed","start":1,"end":2,"rounds":1})" "\n" + good + "\n", 1, 1},
        {"a field of the wrong type", R"({"game":"Feed","start":"1","end":2,"seconds":1,"rounds":1})" "\n", 0, 1},
        {"binary garbage", std::string("\x00\xff\x7f{", 4) + "\n" + good + "\n", 1, 1},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that an expected 0 proves the parser wrote the count.
        int skipped = -1;
        EXPECT_EQ(ParsePlayRecord(c.text, &skipped).size(), c.sessions);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST(PlayRecordTest, ATornFileIsReadAndWrittenWholeAgain) {
    TempDir dir;
    const std::string path = dir.File("playrecord.jsonl");
    const PlaySession kept = Session("Feed", 1000, 60);
    const std::string line = FormatPlaySession(kept);
    ASSERT_TRUE(WriteFileAtomically(path, line + "\n" + line.substr(0, 20)));
    LogCapture log;
    PlayRecordFile record(path);
    EXPECT_EQ(record.Sessions().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // The append has to rewrite the file without the 20-character fragment. Added straight after
    // it, the new session would share its line and be unreadable, giving one session and one
    // skipped line instead of two and none.
    ASSERT_TRUE(record.Append(Session("Maze", 2000, 30)));
    int skipped = -1;
    EXPECT_EQ(ParsePlayRecord(*ReadWholeFile(path), &skipped).size(), 2u);
    EXPECT_EQ(skipped, 0);
}

TEST(PlayRecordTest, OldWeeksAndLinesOverTheCapAreDropped) {
    PlayRecordFile record("");
    const std::int64_t day = 24 * 3600;
    record.Append(Session("Feed", 0, 60));
    record.Append(Session("Feed", (PlayRecordFile::KeptDays - 1) * day, 60));
    EXPECT_EQ(record.Sessions().size(), 2u);
    // The new session makes the one at 0 older than the kept span, while the other lies only two
    // days back and stays. Age is thus measured between sessions and not from today's date.
    record.Append(Session("Maze", (PlayRecordFile::KeptDays + 1) * day, 60));
    ASSERT_EQ(record.Sessions().size(), 2u);
    EXPECT_EQ(record.Sessions().front().start, (PlayRecordFile::KeptDays - 1) * day);

    PlayRecordFile busy("");
    // Ten sessions too many, starting at 0, 1, 2 and so on: those from 0 to 9 fall out and the one
    // starting at 10 becomes the first.
    for (std::size_t i = 0; i < PlayRecordFile::MaxSessions + 10; ++i)
        busy.Append(Session("Popit", static_cast<std::int64_t>(i), 1));
    ASSERT_EQ(busy.Sessions().size(), PlayRecordFile::MaxSessions);
    EXPECT_EQ(busy.Sessions().front().start, 10);  // the oldest go first
}

// A real SIGKILL in the middle of writing the next session: the file still holds every session
// written before, whole, and the record opens.
TEST(PlayRecordTest, SurvivesAKillInTheMiddleOfAWrite) {
    TempDir dir;
    const std::string path = dir.File("playrecord.jsonl");
    std::vector<PlaySession> before;
    {
        PlayRecordFile record(path);
        for (int i = 0; i < 20; ++i) {
            before.push_back(Session(i % 2 ? "Feed" : "Maze", 1000 + i * 600, 120 + i, i));
            ASSERT_TRUE(record.Append(before.back()));
        }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayRecordFile record(path);
        // The child kills itself from inside the write, so the moment does not depend on timing
        // between two processes. SIGKILL cannot be caught, so no destructor or flush gets to tidy
        // up.
        record.SetWriteHooks({[] {
            ::kill(::getpid(), SIGKILL);
            return true;
        }});
        record.Append(Session("Popit", 99'000, 30));
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the hook ran. Had the append finished, the child would have exited normally and
    // the checks below would say nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    PlayRecordFile after(path);
    EXPECT_EQ(after.Sessions(), before);
    // The next session is written over the leftover temp file.
    PlayRecordFile next(path);
    // The retry brings the count from 20 to 21, read through yet another object so that it comes
    // from the file.
    ASSERT_TRUE(next.Append(Session("Popit", 99'000, 30)));
    EXPECT_EQ(PlayRecordFile(path).Sessions().size(), before.size() + 1);
}

}  // namespace
}  // namespace td
