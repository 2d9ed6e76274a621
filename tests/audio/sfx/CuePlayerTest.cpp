/*
 * Plays cues by name through the function MakeCuePlayer returns and checks which clips are heard.
 * There is no direct look at the player: the rig's summed output is compared with the known levels
 * of the clips, so overlapping sounds show up as a sum.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/sfx/CuePlayer.h"
#include "engine/core/Log.h"
#include "tests/audio/sfx/SfxTestRig.h"

namespace td {
namespace {

using testing::SfxTestRig;

constexpr float Tolerance = 1e-3f;

TEST(CuePlayerTest, EachCuePlaysItsClipIncludingTheMazesOwnCueNames) {
    SfxTestRig rig;
    auto play = MakeCuePlayer(rig.bank, rig.sfx);
    struct Case {
        const char* cue;
        std::string_view clip;
    };
    // The maze's cues differ from the clip constants they lead to: "maze_catch" plays the
    // BasketCatch clip and "maze_finish" MazeFinishReached.
    const Case cases[] = {
        {"popit_pop", SoundNames::PopitPop},
        {"card_turn", SoundNames::CardTurn},
        {"numbers_landed", SoundNames::NumbersLanded},
        {"maze_finish", SoundNames::MazeFinishReached},
        {"maze_bubble_pop", SoundNames::MazeBubble},
        {"maze_catch", SoundNames::BasketCatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cue);
        play(c.cue);
        EXPECT_NEAR(rig.Heard(), rig.Level(c.clip), Tolerance);
        // Lets the clip end, otherwise it would add to the level of the next case.
        rig.clock.Advance(0.3);
    }
}

TEST(CuePlayerTest, QuickCuesOverlapInsteadOfCuttingEachOther) {
    SfxTestRig rig;
    auto play = MakeCuePlayer(rig.bank, rig.sfx);
    play("popit_pop");
    rig.clock.Advance(0.05);
    play("popit_pop");
    play(std::string("card_turn"));  // screens hand in std::string too
    // Had the second pop cut off the first, only one PopitPop level would be in the sum.
    EXPECT_NEAR(rig.Heard(), 2.0f * rig.Level(SoundNames::PopitPop) + rig.Level(SoundNames::CardTurn), Tolerance);
}

TEST(CuePlayerTest, AnUnknownCueWarnsOnceAndStaysSilent) {
    SfxTestRig rig;
    LogCapture log;
    auto play = MakeCuePlayer(rig.bank, rig.sfx);
    for (int i = 0; i < 3; ++i) play("trumpet");
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // Three plays lead to one load attempt, so the failed lookup is remembered.
    EXPECT_EQ(rig.loads, (std::vector<std::string>{"trumpet"}));
}

}  // namespace
}  // namespace td
