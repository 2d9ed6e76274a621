// A child process saves preferences in a loop and is killed with SIGKILL at random points, a
// thousand times over. After every kill the file must hold exactly the last save the child
// finished or the one it had started: whole, never a mix of the two, never an older one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "engine/core/AtomicFile.h"
#include "engine/core/Preferences.h"

namespace td {
namespace {

namespace fs = std::filesystem;

constexpr int Kills = 1000;
constexpr int Keys = 40;  // enough bytes that a kill can land inside the write itself

// What the child tells the parent, one fixed-size message per step (pipe writes this small are atomic).
struct Step {
    char kind;  // 'B' saving `value` began, 'E' it ended, 'F' it failed
    int value;
};

std::string KeyName(int i) { return fmt::format("durability.key{:02}", i); }

// Alternating lengths, so a torn file could not pass as either neighbour and each save's file has
// a size of its own.
std::string TextFor(int value) { return value % 2 ? fmt::format("odd {} {}", value, std::string(60, 'o')) : "even"; }

PreferenceMap EntriesFor(int value) {
    PreferenceMap entries = {{"durability.value", value}, {"durability.text", TextFor(value)}};
    for (int i = 0; i < Keys; ++i) entries.emplace(KeyName(i), value * Keys + i);
    return entries;
}

void SetAll(IPreferences& prefs, int value) {
    for (const auto& [key, entry] : EntriesFor(value)) {
        if (const int* number = std::get_if<int>(&entry)) prefs.SetInt(key, *number);
        else prefs.SetString(key, std::get<std::string>(entry));
    }
}

// The whole file is the one save of `value`: no key from another save, none missing, none extra.
bool HoldsValue(const PreferenceMap& entries, int value) { return entries == EntriesFor(value); }

[[noreturn]] void RunWriter(const std::string& path, int out) {
    FilePreferences prefs(path);
    int value = prefs.GetInt("durability.value", -1);
    for (;;) {
        SetAll(prefs, ++value);
        Step began{'B', value};
        (void)!::write(out, &began, sizeof began);
        prefs.Save();
        Step ended{prefs.IsDirty() ? 'F' : 'E', value};
        (void)!::write(out, &ended, sizeof ended);
        if (prefs.IsDirty()) ::_exit(3);
    }
}

// Where in a save the parent aims its kill. It watches the files rather than a clock, and the
// child runs on while the signal is sent, so each kill lands a little past its mark.
enum class Mark { SaveBegun, TempCreated, TempWritten, Renamed, SomeStepsLater };
constexpr Mark Marks[] = {Mark::SaveBegun, Mark::TempCreated, Mark::TempWritten, Mark::Renamed, Mark::SomeStepsLater};

uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// Returns once the save of `value` has reached `mark` (or has gone past it unseen).
void WaitFor(Mark mark, const std::string& path, int value) {
    const std::string temp = path + ".tmp";
    const uintmax_t size = FormatPreferences(EntriesFor(value)).size();
    for (int poll = 0; poll < 1'000'000; ++poll) {
        const bool renamed = SizeOf(path) == size;
        if (renamed) return;
        if (mark == Mark::TempCreated && fs::exists(temp)) return;
        if (mark == Mark::TempWritten && SizeOf(temp) == size) return;
    }
}

class TempDir {
public:
    TempDir() {
        std::random_device random;
        _path = fs::temp_directory_path() / fmt::format("tumbledew-kill-{:08x}{:08x}", random(), random());
        fs::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    std::string File(std::string_view name) const { return (_path / name).string(); }

private:
    fs::path _path;
};

TEST(PreferencesKill, EveryKillLeavesTheLastFinishedOrTheStartedSaveWhole) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    {
        FilePreferences prefs(path);
        SetAll(prefs, 0);
        prefs.Save();
        ASSERT_FALSE(prefs.IsDirty());
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::mt19937 random(seed);
    int finished = 0;        // the last save a child saw through; never to be lost
    int killedMidSave = 0;   // kills with a save begun and not ended
    int newValueKept = 0;    // of those, the ones where the started save had already landed
    int tempLeftBehind = 0;  // of those, the ones that stopped before the rename

    for (int kill = 0; kill < Kills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0) << std::strerror(errno);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            ::close(fds[0]);
            RunWriter(path, fds[1]);
        }
        ::close(fds[1]);

        const Mark mark = Marks[std::uniform_int_distribution<size_t>(0, std::size(Marks) - 1)(random)];
        const int stepsBeforeKill = mark == Mark::SomeStepsLater ? std::uniform_int_distribution<int>(2, 6)(random) : 1;
        int begun = finished;
        Step step{};
        for (int steps = 0; steps < stepsBeforeKill && ::read(fds[0], &step, sizeof step) == sizeof step; ++steps) {
            ASSERT_NE(step.kind, 'F') << "the writer could not save " << step.value;
            if (step.kind == 'B') begun = step.value;
            else finished = step.value;
        }
        if (mark != Mark::SaveBegun && mark != Mark::SomeStepsLater) WaitFor(mark, path, begun);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
        // Steps the child sent before the kill but we had not read yet.
        while (::read(fds[0], &step, sizeof step) == sizeof step) {
            ASSERT_NE(step.kind, 'F') << "the writer could not save " << step.value;
            if (step.kind == 'B') begun = step.value;
            else finished = step.value;
        }
        ::close(fds[0]);

        SCOPED_TRACE(fmt::format("kill {}: last finished save {}, last begun {}", kill, finished, begun));
        const std::optional<std::string> bytes = ReadWholeFile(path);
        ASSERT_TRUE(bytes.has_value()) << "the file is gone";
        PreferenceMap entries;
        std::string error;
        ASSERT_TRUE(ParsePreferences(*bytes, entries, error)) << "torn file: " << error;
        const bool midSave = begun > finished;
        if (midSave) {
            ++killedMidSave;
            const bool landed = HoldsValue(entries, begun);
            ASSERT_TRUE(landed || HoldsValue(entries, finished)) << "neither the old nor the new save";
            newValueKept += landed;
            tempLeftBehind += fs::exists(path + ".tmp");
            if (landed) finished = begun;  // the next child goes on from there
        } else {
            ASSERT_TRUE(HoldsValue(entries, finished)) << "a finished save was lost";
        }
        // A stale temp file would hide the next save's; the writer truncates it anyway.
        fs::remove(path + ".tmp");
    }
    ASSERT_FALSE(fs::exists(path + ".corrupt")) << "a reader found the file unreadable";
    // Without kills on both sides of the rename this test would prove nothing.
    EXPECT_GT(killedMidSave - newValueKept, 0);
    EXPECT_GT(newValueKept, 0);
    std::printf("%d kills: %d inside a save (%d had already landed the new file, %d left the temp file behind)\n",
                Kills, killedMidSave, newValueKept, tempLeftBehind);
}

}  // namespace
}  // namespace td
