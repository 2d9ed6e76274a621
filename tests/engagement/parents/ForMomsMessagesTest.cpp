/*
 * Checks a counter that walks through numbered message terms and keeps its place in preferences.
 * TakeNext returns the term for the stored number and stores the number after it, going from 22
 * back to 1; an absent or out-of-range number is treated as 1. The tests take single steps from
 * chosen stored values, then two full rounds on one object, then a restart over a real file.
 */
#include "engagement/parents/ForMomsMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "engine/core/Log.h"

namespace td::testing {
namespace {

TEST(ForMomsMessagesTest, TakesTheStoredNumberAndStoresTheOneAfterIt) {
    struct Case {
        const char* name;
        std::optional<int> stored;  // nullopt: never stored
        const char* term;
        int next;
    };
    const Case cases[] = {
        {"first opening ever", std::nullopt, "complement_1", 2},
        {"the first", 1, "complement_1", 2},
        {"in the middle", 7, "complement_7", 8},
        {"the one before last", 21, "complement_21", 22},
        {"the last wraps round", 22, "complement_22", 1},
        {"zero, from an edited file", 0, "complement_1", 2},
        {"past the last", 23, "complement_1", 2},
        {"negative", -4, "complement_1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences preferences;
        if (c.stored) preferences.SetInt(ForMomsMessages::CurrentKey, *c.stored);
        ForMomsMessages messages(preferences);
        LogCapture log;
        EXPECT_EQ(messages.TakeNext(), c.term);
        EXPECT_EQ(preferences.GetInt(ForMomsMessages::CurrentKey, -1), c.next);
        // A number outside 1 to 22 warns, so 0, 23 and -4 each log once. A key that was never set
        // also gives complement_1 but is the normal first opening, so it must stay silent.
        const bool outOfRange = c.stored && (*c.stored < 1 || *c.stored > ForMomsMessages::Count);
        EXPECT_EQ(log.Count(LogLevel::Warning), outOfRange ? 1u : 0u);
    }
}

TEST(ForMomsMessagesTest, RunsThroughAllTwentyTwoAndStartsAgain) {
    MemoryPreferences preferences;
    ForMomsMessages messages(preferences);
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= ForMomsMessages::Count; ++n) {
            SCOPED_TRACE(n);
            // Current only looks: it must report n before TakeNext hands out the same n and moves
            // on. The second round begins from the 1 stored by the wrap, with no reset between.
            EXPECT_EQ(messages.Current(), n);
            EXPECT_EQ(messages.TakeNext(), "complement_" + std::to_string(n));
        }
}

// The number lives in the preferences file, so the next run goes on where this one stopped.
TEST(ForMomsMessagesTest, ContinuesFromRunToRun) {
    std::random_device random;
    const auto folder =
        std::filesystem::temp_directory_path() / fmt::format("tumbledew-formoms-{:08x}{:08x}", random(), random());
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "preferences.txt").string();
    {
        // The inner scope destroys the first preferences object before the second opens the same
        // path, so the third message can only follow from what reached the file.
        FilePreferences preferences(path);
        ForMomsMessages messages(preferences);
        EXPECT_EQ(messages.TakeNext(), "complement_1");
        EXPECT_EQ(messages.TakeNext(), "complement_2");
        // No Save here: the messages write as they go, so an app killed now keeps its place.
    }
    {
        FilePreferences preferences(path);
        ForMomsMessages messages(preferences);
        EXPECT_EQ(messages.TakeNext(), "complement_3");
    }
    // The checks above are EXPECTs, which do not return on failure, so the folder is removed even
    // when one of them fails.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace td::testing
