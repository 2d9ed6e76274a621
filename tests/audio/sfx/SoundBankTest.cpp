/*
 * Checks the sound bank, which gets clips by name from a loader and keeps them, and the sound
 * index, which turns JSON into the names and files such a loader works from. The loaders here are
 * lambdas that record names or thread ids, so the tests can count decodes and tell the bank's
 * worker from the calling thread. Where a worker runs, promises rather than sleeps fix the order
 * of events. Whatever a worker's loader touches is declared before the bank, so that it is still
 * alive when the bank's destructor stops the worker.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/sfx/SoundBank.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "tests/audio/sfx/SfxTestRig.h"

namespace td {
namespace {

using testing::FakeClip;
using testing::MakeFakeClip;

TEST(SoundBankTest, AsksTheLoaderOncePerNameAndKeepsTheClip) {
    std::vector<std::string> asked;
    SoundBank bank([&](std::string_view name) -> std::shared_ptr<const AudioClip> {
        asked.emplace_back(name);
        return MakeFakeClip(std::string(name), FakeClip{0.5f});
    });
    auto first = bank.Get("win");
    auto again = bank.Get("win");
    bank.Preload({"win", "popit_pop"});

    ASSERT_NE(first, nullptr);
    // Compares the pointers, so it must be the same clip object and not an equal copy.
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->Name(), "win");
    // Preload asks only for the name the bank does not hold yet, so "win" appears once after three
    // requests.
    EXPECT_EQ(asked, (std::vector<std::string>{"win", "popit_pop"}));
}

// The browser brings the games' sounds in a download after the menu.
TEST(SoundBankTest, AClipWhoseFileIsStillComingIsSilentUntilItIsThere) {
    // The process id keeps test processes running side by side out of each other's folder, and the
    // removal clears what an earlier run may have left under the same id.
    const auto root = std::filesystem::temp_directory_path() / ("td_late_sounds_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sounds");
    { std::ofstream(root / "later.txt") << "sounds/win.ogg\n"; }
    // The index knows both files, but later.txt lists only sounds/win.ogg, so only "win" may be
    // held back.
    auto index = SoundIndex::Parse(R"({"format": 1, "sounds": {"win": {"file": "win.ogg", "duration": 1},
                                                              "pop": {"file": "pop.ogg", "duration": 1}}})");
    LogCapture log;
    std::vector<std::string> asked;
    SoundBank bank(
        [&](std::string_view name) -> std::shared_ptr<const AudioClip> {
            asked.emplace_back(name);
            return MakeFakeClip(std::string(name), FakeClip{0.5f});
        },
        MakeIndexedComing(index, "sounds", LateFiles::Read(root.string())));

    // Asks repeatedly, because an early miss must not be remembered as a final answer.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bank.Get("win"), nullptr);
        EXPECT_FALSE(bank.TryGet("win").has_value()) << "music waits for it rather than settling on silence";
    }
    EXPECT_NE(bank.Get("pop"), nullptr) << "a sound not listed is never held back";
    // The three early requests for "win" never reached the loader.
    EXPECT_EQ(asked, (std::vector<std::string>{"pop"}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    { std::ofstream(root / "sounds" / "win.ogg") << "arrived"; }
    // The file holds plain text, but the fake loader never opens it. Its presence is what lets Get
    // go on to the loader.
    auto win = bank.Get("win");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(bank.TryGet("win"), std::optional<std::shared_ptr<const AudioClip>>(win));
    EXPECT_EQ(asked, (std::vector<std::string>{"pop", "win"}));
    std::filesystem::remove_all(root);
}

TEST(SoundBankTest, AnUnknownNameWarnsOnceAndStaysSilent) {
    LogCapture log;
    int asked = 0;
    SoundBank bank([&](std::string_view) -> std::shared_ptr<const AudioClip> {
        ++asked;
        return nullptr;
    });
    // A null from the loader is a final answer, unlike a file that is still coming: the bank
    // remembers it and neither asks nor warns again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bank.Get("no_such_sound"), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.ContainsSubstring("no_such_sound"));
}

TEST(SoundBankTest, DecodedInTheBackgroundGetWaitsForTheClipInHandAndDecodesAQueuedOneItself) {
    std::mutex mutex;
    std::map<std::string, std::vector<std::thread::id>> loadedBy;
    std::promise<void> started, release;
    auto releasing = release.get_future().share();
    SoundBank bank([&](std::string_view name) -> std::shared_ptr<const AudioClip> {
        if (name == "music") {
            // A promise can be set only once, so a second decode of the music would throw here.
            started.set_value();
            releasing.wait();  // the worker holds the music until the test lets it go
        }
        // Taken only after the wait above. If the worker held this mutex while waiting, the test
        // thread's own decode of "pop" would block on it and the release would never come.
        std::lock_guard lock(mutex);
        loadedBy[std::string(name)].push_back(std::this_thread::get_id());
        return MakeFakeClip(std::string(name), FakeClip{0.5f});
    });
    bank.DecodeInBackground({"music", "win", "pop"});
    // From here on the worker is known to be inside the loader with "music", so the other two
    // names must still be queued.
    started.get_future().wait();

    EXPECT_FALSE(bank.TryGet("music")) << "in the worker's hand";
    EXPECT_FALSE(bank.TryGet("win")) << "queued for the worker";
    auto pop = bank.Get("pop");  // queued: taken from the queue, not waited for
    ASSERT_NE(pop, nullptr);
    // Has to come before Get("music"), which waits for the worker. The other way round, both
    // threads would wait for ever.
    release.set_value();
    auto music = bank.Get("music");
    auto win = bank.Get("win");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(bank.Get("music"), music);

    std::lock_guard lock(mutex);
    EXPECT_EQ(loadedBy["pop"], std::vector<std::thread::id>{std::this_thread::get_id()});
    ASSERT_EQ(loadedBy["music"].size(), 1u);
    EXPECT_NE(loadedBy["music"][0], std::this_thread::get_id());
    // Once released, the worker and the test thread race for "win", so only the count is certain,
    // not the thread.
    EXPECT_EQ(loadedBy["win"].size(), 1u) << "decoded once, by whichever came first";
}

TEST(SoundBankTest, NamesPastTheFirstWaitForResumeDecoding) {
    std::mutex mutex;
    std::map<std::string, std::vector<std::thread::id>> loadedBy;
    std::promise<void> ended;
    SoundBank bank([&](std::string_view name) -> std::shared_ptr<const AudioClip> {
        std::lock_guard lock(mutex);
        loadedBy[std::string(name)].push_back(std::this_thread::get_id());
        return MakeFakeClip(std::string(name), FakeClip{0.5f});
    });
    // The final 1 lets the worker decode just the first name. The other two are held until
    // ResumeDecoding.
    bank.DecodeInBackground({"music", "win", "pop"}, [&] { ended.set_value(); }, 1);
    ASSERT_NE(bank.Get("music"), nullptr);
    EXPECT_FALSE(bank.TryGet("win")) << "waiting for the resume, not lost";
    ASSERT_NE(bank.Get("pop"), nullptr) << "a held clip asked for now is decoded by the asker";
    bank.ResumeDecoding();
    // Makes the thread check on "win" certain: an earlier Get could find the clip still queued and
    // decode it on the test thread.
    ended.get_future().wait();
    ASSERT_NE(bank.Get("win"), nullptr);

    std::lock_guard lock(mutex);
    // Get may have reached "music" before the worker did, so its thread is left open.
    ASSERT_EQ(loadedBy["music"].size(), 1u);
    EXPECT_EQ(loadedBy["pop"], std::vector<std::thread::id>{std::this_thread::get_id()});
    ASSERT_EQ(loadedBy["win"].size(), 1u) << "decoded once, by the worker after the resume";
    EXPECT_NE(loadedBy["win"][0], std::this_thread::get_id());
}

TEST(SoundBankTest, ABankWithHeldNamesEndsWithoutAResume) {
    std::promise<void> decoded;
    SoundBank bank([&](std::string_view name) -> std::shared_ptr<const AudioClip> {
        // Nothing calls Get in this test, so only the worker can set this promise.
        if (name == "music") decoded.set_value();
        return MakeFakeClip(std::string(name), FakeClip{0.5f});
    });
    bank.DecodeInBackground({"music", "win"}, {}, 1);
    decoded.get_future().wait();  // by the worker, which then waits for a resume
}  // the bank's end must still stop it

TEST(SoundIndexTest, ReadsEntriesAndLeavesOutBrokenOnes) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> names;
        size_t errors;
    };
    // Names come back sorted, so music_menu precedes win although the JSON has them the other way
    // round. A broken entry costs one error and leaves its neighbours in place, and "pop" shows
    // that a duration is not required.
    const Case cases[] = {
        {"two sounds", R"({"format":1,"sounds":{"win":{"file":"win.ogg","duration":2.0,"loop":false},
                          "music_menu":{"file":"music_menu.ogg","duration":28.8,"loop":true}}})",
         {"music_menu", "win"}, 0},
        {"an entry without a file", R"({"sounds":{"win":{"duration":2.0},"pop":{"file":"pop.ogg"}}})", {"pop"}, 1},
        {"an entry that is not an object", R"({"sounds":{"win":"win.ogg"}})", {}, 1},
        {"no sounds object", R"({"format":1})", {}, 1},
        {"not JSON", "sounds: win.ogg", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that error counts do not add up from one to the next.
        LogCapture log;
        auto index = SoundIndex::Parse(c.json);
        EXPECT_EQ(index.Names(), c.names);
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
    }
}

TEST(SoundIndexTest, KeepsDurationAndLoopFlag) {
    auto index = SoundIndex::Parse(R"({"sounds":{"music_menu":{"file":"m.ogg","duration":28.8,"loop":true}}})");
    const auto* entry = index.Find("music_menu");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->file, "m.ogg");
    EXPECT_DOUBLE_EQ(entry->duration, 28.8);
    EXPECT_TRUE(entry->loop);
    EXPECT_EQ(index.Find("win"), nullptr);
}

TEST(SoundIndexTest, TheIndexedLoaderReadsTheListedFileAndNothingForOtherNames) {
    // The file name differs from the sound's name, so a loader that merely appended ".ogg" to the
    // name would fail.
    auto index = SoundIndex::Parse(R"({"sounds":{"win":{"file":"fanfare.ogg"}}})");
    std::vector<std::string> read;
    auto loader = MakeIndexedLoader(index, "assets/sounds", [&](const std::string& path) {
        read.push_back(path);
        return MakeFakeClip("fanfare", FakeClip{0.5f});
    });

    EXPECT_NE(loader("win"), nullptr);
    EXPECT_EQ(loader("popit_pop"), nullptr);
    // A single path: for the unlisted name the reader was not even called.
    EXPECT_EQ(read, (std::vector<std::string>{"assets/sounds/fanfare.ogg"}));
}

TEST(SoundIndexTest, AFileThatCouldLeaveTheSoundsFolderIsRefused) {
    LogCapture log;
    // The four refused entries are "up", "inside", "absolute" and "windows". "inside" enters a,
    // then climbs twice and ends one level above the folder. In "windows" the JSON escape yields a
    // single backslash, which is refused as well, while a plain subfolder as in "nested" is
    // allowed.
    auto index = SoundIndex::Parse(R"({"sounds":{
        "up": {"file": "../../secret.ogg"}, "inside": {"file": "a/../../b.ogg"}, "absolute": {"file": "/etc/passwd"},
        "windows": {"file": "..\\pop.ogg"}, "win": {"file": "fanfare.ogg"}, "nested": {"file": "popit/pop.ogg"}}})");
    EXPECT_EQ(index.Names(), (std::vector<std::string>{"nested", "win"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
}

TEST(SoundIndexTest, AnIndexThatIsAFifoOrTooLargeIsRefusedAndNoSoundsAreKnown) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("td-sound-index-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo.json").string(), huge = (dir / "huge.json").string();
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open and read would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Apart from its size this is a valid index with one good sound. The padding alone equals the
    // limit and the JSON around it goes past it, so an empty result can only come from the size
    // check.
    ASSERT_TRUE(WriteFileAtomically(huge, R"({"sounds":{"win":{"file":"fanfare.ogg"}},"pad":")" +
                                              std::string(MaxContentIndexBytes, 'x') + "\"}"));
    for (const std::string& path : {fifo, huge}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_TRUE(SoundIndex::ReadFile(path).Names().empty());
        EXPECT_TRUE(log.ContainsSubstring("is refused"));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td
