// Leaving a game (three taps on the home button, or the back key) and the balloons of a win.
#include <gtest/gtest.h>

#include "games/puzzle/views/BoardGeometry.h"
#include "tests/common/ScreenLayout.h"
#include "tests/games/puzzle/views/PuzzleViewsTestSupport.h"

namespace td {
namespace {

class ExitTest : public testing::PuzzleScreenTest {
protected:
    // Sends a real touch through the input router, with a frame after the press and another after
    // the lift, so the button sees two separate events.
    void TapHome() {
        const Vec2 at = ScreenRect(*screen.ExitButtonNode()).Center();
        input.PointerDown(1, at);
        Frame();
        input.PointerUp(1, at);
        Frame();
    }
    bool Running() const { return game.IsRunning().Value(); }
};

TEST_F(ExitTest, ThreeTapsInOneWindowLeaveTwoAndOneAcrossWindowsDoNot) {
    Start("element_set_1", GameType::Shadows);
    const Rect button = ScreenRect(*screen.ExitButtonNode());
    EXPECT_GE(button.w, 120);
    EXPECT_GE(button.x, Screen.x * 0.04f - 0.5f);
    EXPECT_GE(button.y, Screen.y * 0.04f - 0.5f);

    // Windows run from the screen's making (time 0) every 1.5 s; start just inside one.
    Run(3.0 - clock.Now() + 0.9);
    // The clock stands at 3.9 s, inside the window from 3.0 to 4.5 s.
    TapHome();
    TapHome();
    Run(4.5 - clock.Now() + 0.05);  // the window closes with two taps
    TapHome();
    // Passes 6.0 s, where the window holding the single tap ends. Had the two earlier taps been
    // carried over, the total of three would have left the game.
    Run(1.6);
    EXPECT_TRUE(Running()) << "2 + 1 taps across two windows";

    // Goes to 7.6 s, just inside the window from 7.5 to 9.0 s, so that the three taps fall into
    // one window.
    Run(6.0 - clock.Now() + 1.5 + 0.1);  // the start of a fresh window
    TapHome();
    TapHome();
    TapHome();
    EXPECT_TRUE(Running()) << "counted when the window closes";
    // Passes 9.0 s, when the window closes and its three taps are counted.
    Run(1.5);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(canvasNode->ActiveSelf());
}

// A screen built and left alone (a game screen made ahead, a still menu over it) keeps no timer,
// so it never wakes a waiting frame loop; a tap's window still closes on the same beat.
TEST(ExitWindowTest, OnlyAWindowWithATapWaitsForItsEnd) {
    FrameScheduler clock;
    Tweener tweener(clock);
    Node root;
    AddStretchedRect(root);
    int left = 0;
    // The controls are made at 0.7 s and not at 0, which shows that windows are counted from their
    // making.
    clock.Advance(0.7);
    GameExitControls& exit = BuildGameExitControls(root, {clock, tweener}, [&] { ++left; });
    clock.Advance(10.0);
    EXPECT_FALSE(clock.NextTimerIn()) << "no tap, nothing to wait for";

    // Windows run from the making (0.7 s) every 1.5 s: this one ends at 11.2 s.
    for (int i = 0; i < 3; ++i) exit.StopButton().Click();
    ASSERT_TRUE(clock.NextTimerIn());
    // The windows end at 0.7 + n x 1.5. At 10.7 s the next end is 0.7 + 7 x 1.5 = 11.2 s, so the
    // first tap must set a timer of 0.5 s and not of a full 1.5 s.
    EXPECT_NEAR(*clock.NextTimerIn(), 11.2 - clock.Now(), 1e-6);
    clock.Advance(11.2 - clock.Now() - 0.01);
    EXPECT_EQ(left, 0);
    clock.Advance(0.02);
    EXPECT_EQ(left, 1);
    // The timer is not set again after the window closes; the next tap has to do that.
    EXPECT_FALSE(clock.NextTimerIn());
}

// The dots under the home button show the rhythm to a child who cannot read the hint.
TEST_F(ExitTest, TheHomeButtonsDotsFillWithEachTapAndEmptyWhenTheWindowPasses) {
    Start("element_set_1", GameType::Feed);
    HomeTapDots* dots = screen.exitControls->TapDots();
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(dots->Count(), GameExitControls::TapsToLeave);
    // Counts the filled dots by the colour of their images, so the test sees what is drawn and not
    // a counter.
    auto filledOnScreen = [&] {
        size_t n = 0;
        for (auto& dot : dots->GetNode().Children())
            if (dot->GetComponent<Image>()->color == HomeTapDots::Filled) ++n;
        return n;
    };
    const Rect button = ScreenRect(*screen.ExitButtonNode());
    const Rect row = ScreenRect(dots->GetNode());
    EXPECT_GE(row.y, button.y + button.h) << "under the button, where a finger on it leaves them in sight";
    EXPECT_EQ(filledOnScreen(), 0u);

    Run(3.0 - clock.Now() + 0.2);  // just inside a window
    TapHome();
    EXPECT_EQ(filledOnScreen(), 1u);
    TapHome();
    EXPECT_EQ(filledOnScreen(), 2u);
    Run(1.4);  // the window passes with two taps
    EXPECT_EQ(filledOnScreen(), 0u);
    EXPECT_TRUE(Running());

    // The clock is now a little past 4.6 s, inside the window from 4.5 to 6.0 s, with time for
    // three taps before it closes.
    Run(0.1);
    TapHome();
    TapHome();
    TapHome();
    EXPECT_EQ(filledOnScreen(), 3u);
    EXPECT_TRUE(Running());
    Run(1.5);
    EXPECT_FALSE(Running()) << "the third tap leaves as its window closes";
}

TEST_F(ExitTest, EveryTapFlashesTheHintWhichFadesOverOneAndAHalfSeconds) {
    Text& hint = screen.exitControls->Hint();
    EXPECT_EQ(hint.text, GameExitControls::HintEnglish);
    EXPECT_EQ(hint.color.a, 0);
    // Clicks the button directly, without a touch, because just the hint's reaction matters here.
    screen.exitControls->StopButton().Click();
    EXPECT_EQ(hint.color.a, 1);
    Run(0.75);
    // Halfway through the fade. The wide bounds require that it is under way but do not fix its
    // curve.
    EXPECT_GT(hint.color.a, 0.05f);
    EXPECT_LT(hint.color.a, 0.95f);
    screen.exitControls->StopButton().Click();
    EXPECT_EQ(hint.color.a, 1) << "a new tap starts the fade again";
    // A full 1.5 s after the second tap, so a fade started anew has just reached zero.
    Run(1.5);
    EXPECT_EQ(hint.color.a, 0);
}

TEST_F(ExitTest, TheBackKeyDoesNothingInARoundsFirstSecondsThenLeavesAtOnce) {
    Start("element_set_2", GameType::Shadows);
    // Starting the game registers one handler for the back key. The last check shows that leaving
    // takes it off again.
    ASSERT_EQ(backButtons.Stack().size(), 1u);
    Run(1.9);
    backKey.Click();
    EXPECT_TRUE(Running());
    // From 1.9 s to 2.1 s: the first press was ignored, and this one comes after the guarded time.
    Run(0.2);
    backKey.Click();
    EXPECT_FALSE(Running()) << "one press is enough: it is a grown-up's key";
    EXPECT_TRUE(backButtons.Stack().empty()) << "unregistered when the game finished";
}

TEST_F(ExitTest, TheZonesAndTheElementLieOnScreenAndClearOfTheHomeButton) {
    Start("element_set_1", GameType::Shadows);
    Run(0.5);
    for (Vec2 window : testing::ChildWindowSizes) {
        SCOPED_TRACE(fmt::format("{}x{}", window.x, window.y));
        // Lays the running game out anew for each window size, so one round serves for them all.
        LayoutCanvases(scene, window);
        const Rect home = testing::OnScreen(*screen.ExitButtonNode());
        EXPECT_TRUE(testing::Inside(home, window));
        // Holds what the child plays with. The home button is left out, as each of these is
        // compared against it.
        std::vector<Node*> play{screen.draggable};
        for (auto& zone : screen.zones) play.push_back(zone.node);
        for (Node* node : play) {
            const Rect r = testing::OnScreen(*node);
            EXPECT_FALSE(testing::Overlap(r, home)) << node->Name() << " at " << r.x << "," << r.y;
            EXPECT_TRUE(testing::Inside(r, window)) << node->Name() << " at " << r.x << "," << r.y;
        }
    }
}

// Whatever of a round's content fails to load, the home button and the back key both still leave.
TEST_F(ExitTest, AGameWhosePicturesOrPiecesNeverLoadCanStillBeLeft) {
    struct Case {
        const char* name;
        GameType type;
        bool pictures;
        bool pieces;
        bool byBackKey;
    };
    const Case cases[] = {
        {"halves without pieces, back key", GameType::Halves, true, false, true},  // first: the others break pictures
        {"shadows without pictures, home", GameType::Shadows, false, true, false},
        {"feed without anything, home", GameType::Feed, false, false, false},
        {"houses without anything, back key", GameType::Houses, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.pictures)
            for (auto& key : testing::AllPictureKeys()) spriteStore->Add(key, nullptr);
        if (!c.pieces)
            for (auto& e : GameElementProviderMock::BuildCatalog())
                for (const auto& key : {e.Id + "_fp", e.Id + "_hp", e.Id + "_halfp"}) pieceStore->Add(key, nullptr);
        Start("element_set_1", c.type);
        // Longer than the first seconds in which the back key is ignored, so both ways out are
        // open.
        Run(2.5);
        ASSERT_TRUE(Running());
        if (c.byBackKey) {
            backKey.Click();
        } else {
            TapHome();
            TapHome();
            TapHome();
            // Outlasts a whole window of 1.5 s, so the one with the taps has closed by then.
            Run(1.6);
        }
        EXPECT_FALSE(Running());
        EXPECT_FALSE(canvasNode->ActiveSelf());
    }
}

class WinTest : public testing::PuzzleScreenTest {
protected:
    // Copies the live particles out of the effect. When no effect is there the list is empty, so
    // an empty list alone does not tell whether the effect has been removed; tests check for the
    // view as well.
    std::vector<Particle> Balloons() {
        std::vector<Particle> out;
        auto* view = screen.effects->GetComponentInChildren<ParticleView>();
        if (view) view->system.GetParticles(out);
        return out;
    }
};

TEST_F(WinTest, BalloonsRiseOverTheBoardAndGoAfterAFewSeconds) {
    Start("element_set_2", GameType::Shadows);
    Run(2.0);
    // Fires the win signal itself, which saves playing the round to its end.
    bus.Fire(StartShowingRoundResultsSignal{});
    Run(4.0);
    auto balloons = Balloons();
    EXPECT_GT(balloons.size(), 8u);
    size_t seen = 0;
    for (auto& b : balloons) {
        // Particles live in world space, so they are projected to screen pixels before being
        // compared with the screen's edges.
        Vec2 at = camera->WorldToScreen(b.position.XY(), Screen);
        if (at.x >= 0 && at.x <= Screen.x && at.y >= 0 && at.y <= Screen.y) ++seen;
    }
    EXPECT_GT(seen, 4u) << "they cross the screen";
    // The effect has then run for 6.6 s, and its node must be gone, not just empty.
    Run(2.6);
    EXPECT_EQ(screen.effects->GetComponentInChildren<ParticleView>(), nullptr) << "the effect removes itself";
}

TEST_F(WinTest, AHiddenScreenLetsNoBalloonsRise) {
    // No game was started, so the screen is hidden and must ignore a signal that reaches it over
    // the shared bus.
    bus.Fire(StartShowingRoundResultsSignal{});  // another game's win: this screen is not in play
    Run(1.0);
    EXPECT_TRUE(Balloons().empty());
    EXPECT_EQ(screen.effects->GetComponentInChildren<ParticleView>(), nullptr);
}

TEST_F(WinTest, LeavingDuringTheWinTakesTheBalloonsAlong) {
    Start("element_set_2", GameType::Shadows);
    Run(2.0);
    bus.Fire(StartShowingRoundResultsSignal{});
    Run(1.0);
    ASSERT_FALSE(Balloons().empty());
    game.StopGame();
    Run(0.1);
    // Just over a second has passed since the win, while balloons are still up after 4 s when
    // nobody leaves. If they are missing now, leaving must have removed them.
    Start("element_set_2", GameType::Shadows);  // back within the balloons' few seconds
    Run(0.5);
    EXPECT_TRUE(Balloons().empty());
    EXPECT_EQ(screen.effects->GetComponentInChildren<ParticleView>(), nullptr);
}

TEST_F(WinTest, ATouchWithinTheRadiusPopsABalloonOnceAndItStaysGone) {
    struct Case {
        float offset;
        bool pops;
    };
    Start("element_set_2", GameType::Shadows);
    Run(2.0);
    // The same touch is tried 150 pixels beside a balloon, which must miss, and 60 pixels beside
    // it, which must pop it.
    for (const Case c : {Case{150, false}, Case{60, true}}) {
        SCOPED_TRACE(c.offset);
        LogCapture log;
        bus.Fire(StartShowingRoundResultsSignal{});
        Run(1.5);
        auto before = Balloons();
        ASSERT_FALSE(before.empty());
        // A balloon on screen touched beside it, where no other balloon is near the finger.
        const Particle* target = nullptr;
        for (auto& b : before) {
            Vec2 tap = camera->WorldToScreen(b.position.XY(), Screen) + Vec2{c.offset, 0};
            // The touch point itself must lie well inside the screen. At an offset of 60, a
            // balloon at x = 300 is touched at x = 360.
            bool clear = tap.y > 100 && tap.y < 700 && tap.x < Screen.x;
            for (auto& o : before) {
                Vec2 d = camera->WorldToScreen(o.position.XY(), Screen) - tap;
                // Another balloon within 112 pixels on both axes could pop instead of the target,
                // so such a spot is passed over.
                if (&o != &b && std::abs(d.x) < 112 && std::abs(d.y) < 112) clear = false;
            }
            if (clear) target = &b;
        }
        std::string where;
        for (auto& b : before) {
            Vec2 p = camera->WorldToScreen(b.position.XY(), Screen);
            where += fmt::format("({:.0f},{:.0f}) ", p.x, p.y);
        }
        ASSERT_TRUE(target) << "no lone balloon on screen: " << where;
        // Balloons keep moving and each call of Balloons() returns new copies, so the seed is what
        // tells this one from the others later.
        const auto seed = target->randomSeed;
        const Vec2 at = camera->WorldToScreen(target->position.XY(), Screen);
        input.PointerDown(1, {at.x + c.offset, at.y});
        Frame();
        EXPECT_EQ(FindDescendant(*screen.effects, "StarBurst") != nullptr, c.pops) << "stars where it popped";
        input.PointerUp(1, {at.x + c.offset, at.y});
        Frame();
        Run(0.5);
        bool still = false;
        for (auto& b : Balloons()) still = still || b.randomSeed == seed;
        EXPECT_EQ(still, !c.pops);
        size_t popped = 0;
        // Counts the exact log line, as true adds 1. One touch must remove one balloon and no
        // more.
        for (auto& line : log.Lines()) popped += line == "Interaction occured, the particle removed";
        EXPECT_EQ(popped, c.pops ? 1u : 0u);
        // Lets the effect run out and remove itself, so the next case starts without balloons left
        // from this one.
        Run(7.0);
    }
}

}  // namespace
}  // namespace td
