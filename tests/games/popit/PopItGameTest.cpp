/*
 * Checks how starting and leaving a pop-it round moves the state around it: the published round,
 * the active flag, the music setting and the title sent over the signal bus. A test builds a fresh
 * game, starts a mode directly or through a start button, leaves it through an exit button and
 * reads the observable values back. Presenters and buttons are built after the game they refer to,
 * so they are destroyed before it.
 */
#include "games/popit/PopItGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameSignals.h"
#include "engine/core/Errors.h"
#include "games/popit/PopItControls.h"
#include "tests/common/GameSignalBus.h"

namespace td::testing {
namespace {

// Member order matters: Game is built from MusicOn and Bus, and the title callback writes into
// Titles, so each must be declared before its user. The callback captures this, so a rig must stay
// where it was built.
struct PopItRig {
    ObservableValue<bool> MusicOn{true};
    DeclaredSignalBus Bus;
    PopItGame Game{MusicOn, Bus};
    std::vector<RoundTitle> Titles;
    Subscription TitleFeed =
        Bus.Subscribe<RoundStartedSignal>([this](const RoundStartedSignal& s) { Titles.push_back(s.Title); });
};

TEST(PopItGameTest, EachBoardTypeAnnouncesItsTitleAndShowsOnlyItsBoard) {
    struct Case {
        const char* type;
        RoundTitle title;
        bool rect;
        bool hex;
    };
    const Case cases[] = {
        {"rect", RoundTitle::PopitRect, true, false},
        {"hexagon", RoundTitle::PopitHexagon, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PopItRig rig;
        PopItGamePresenter presenter(rig.Game);
        EXPECT_FALSE(presenter.ModeShown().Value());

        rig.Game.StartGame(c.type);

        EXPECT_EQ(rig.Titles, std::vector<RoundTitle>{c.title});
        ASSERT_NE(rig.Game.CurrentRound().Value(), nullptr);
        EXPECT_EQ(rig.Game.CurrentRound().Value()->PopitType().Value(), c.type);
        EXPECT_TRUE(rig.Game.IsActive().Value());
        EXPECT_TRUE(presenter.ModeShown().Value());
        EXPECT_EQ(presenter.RectShown().Value(), c.rect);
        EXPECT_EQ(presenter.HexShown().Value(), c.hex);
    }
}

// The failure comes part way through StartGame: the new round is already published, but no title
// is sent, and the active flag and music stay untouched. A non-null CurrentRound therefore does
// not prove that a game is active.
TEST(PopItGameTest, AnUnknownTypeIsAnArgumentErrorAfterTheRoundIsPublished) {
    PopItRig rig;
    try {
        rig.Game.StartGame("circle");
        FAIL() << "expected an argument error";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "popitType");
        EXPECT_STREQ(e.what(), "not implemented type");
    }
    EXPECT_NE(rig.Game.CurrentRound().Value(), nullptr);
    EXPECT_TRUE(rig.Titles.empty());
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_TRUE(rig.MusicOn.Value());
}

TEST(PopItGameTest, MusicIsOffWhileActiveAndReturnsToItsEarlierSetting) {
    // Both settings are needed: an exit that always switched music on would pass with true alone.
    for (bool musicBefore : {true, false}) {
        SCOPED_TRACE(musicBefore ? "music on" : "music off");
        PopItRig rig;
        // Set after the game is built, so a setting remembered at construction would fail the
        // false case.
        rig.MusicOn.Set(musicBefore);
        PopItExitButton exit(rig.Game);

        rig.Game.StartGame("rect");
        EXPECT_FALSE(rig.MusicOn.Value());
        exit.Click();

        EXPECT_FALSE(rig.Game.IsActive().Value());
        EXPECT_EQ(rig.MusicOn.Value(), musicBefore);
    }
}

TEST(PopItGameTest, ConstructingTheGameLeavesTheMusicAlone) {
    ObservableValue<bool> musicOn{true};
    DeclaredSignalBus bus;
    PopItGame game(musicOn, bus);
    EXPECT_TRUE(musicOn.Value());
}

TEST(PopItGameTest, ExitEndsTheRoundOnceAndKeepsItPublished) {
    PopItRig rig;
    PopItGamePresenter presenter(rig.Game);
    PopItExitButton exit(rig.Game);
    rig.Game.StartGame("hexagon");
    auto round = rig.Game.CurrentRound().Value();

    exit.Click();
    EXPECT_EQ(rig.Game.CurrentRound().Value(), round);
    EXPECT_FALSE(presenter.ModeShown().Value());

    // A setting changed after leaving must survive a second press of exit.
    rig.MusicOn.Set(false);
    exit.Click();
    // The setting at the start was true, so restoring it a second time would show here.
    EXPECT_FALSE(rig.MusicOn.Value());
    EXPECT_FALSE(rig.Game.IsActive().Value());
}

TEST(PopItGameTest, TheExitButtonWithoutARoundDoesNothing) {
    PopItRig rig;
    PopItExitButton exit(rig.Game);
    exit.Click();
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_TRUE(rig.MusicOn.Value());
}

TEST(PopItGameTest, TheStartButtonStartsItsModeOnEveryClick) {
    PopItRig rig;
    PopItExitButton exit(rig.Game);
    StartPopitButton start(rig.Game, "hexagon");

    start.Click();
    auto first = rig.Game.CurrentRound().Value();
    exit.Click();
    start.Click();

    EXPECT_NE(rig.Game.CurrentRound().Value(), first);
    EXPECT_TRUE(rig.Game.IsActive().Value());
    EXPECT_EQ(rig.Titles, (std::vector<RoundTitle>{RoundTitle::PopitHexagon, RoundTitle::PopitHexagon}));
}

// One presenter lives through both rounds, so it must hide the old board as well as show the new
// one.
TEST(PopItGameTest, ANewRoundSwitchesTheShownBoard) {
    PopItRig rig;
    PopItGamePresenter presenter(rig.Game);
    PopItExitButton exit(rig.Game);
    rig.Game.StartGame("rect");
    exit.Click();
    rig.Game.StartGame("hexagon");
    EXPECT_FALSE(presenter.RectShown().Value());
    EXPECT_TRUE(presenter.HexShown().Value());
}

// Music is already off at the second start. Saving the setting again there would remember false,
// and exit would leave the music off.
TEST(PopItGameTest, RestartingWhileActiveStillRestoresTheFirstMusicSetting) {
    PopItRig rig;
    PopItExitButton exit(rig.Game);
    rig.Game.StartGame("rect");
    rig.Game.StartGame("hexagon");
    exit.Click();
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_TRUE(rig.MusicOn.Value());
}

TEST(PopItRoundTest, RunCompletesAtTheFirstExitOnly) {
    PopItRound round;
    int completions = 0;
    // The last callback counts completions; the round must stay open until Exit runs, and the
    // second Exit must add nothing.
    auto sub = round.Run("rect").Subscribe([] {}, {}, [&] { ++completions; });
    EXPECT_EQ(round.PopitType().Value(), "rect");
    EXPECT_EQ(completions, 0);
    round.Exit.Execute();
    round.Exit.Execute();
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace td::testing
