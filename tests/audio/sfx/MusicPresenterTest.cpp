/*
 * Feeds the presenter the signals the games would give and checks which of two music themes is
 * playing, at what volume, and how it gets there. The fixture holds the signals as plain
 * observables; Bind connects a presenter to them, and each test then changes a signal, advances
 * the rig's clock and looks at the sources and the summed output. Fades take time, so checks of
 * the final state come after a wait of Settle. One test leaves the presenter out and drives a
 * single FadingMusic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/sfx/MusicPresenter.h"
#include "engine/core/Log.h"
#include "engine/core/ObservableValue.h"
#include "tests/audio/sfx/SfxTestRig.h"

namespace td {
namespace {

using testing::SfxTestRig;

constexpr float Tolerance = 1e-3f;
constexpr double Settle = 1.0;  // longer than any fade and dip

// The games as the presenter sees them: three IsActive flags, two current rounds (0 = none; each new
// round is a new id, as each new round is a new pointer) and the drag-and-drop session's events.
class MusicPresenterTest : public ::testing::Test {
protected:
    MusicCues Cues() {
        // Turns a round id into "there is a round". Going from round 1 to round 2 sends true twice
        // in a row, and that repeated true is what restarts the game theme, so repeats must not be
        // filtered out on the way.
        auto present = [](const ObservableValue<int>& round) {
            return round.AsObservable().Select([](int id) { return id != 0; });
        };
        return {{mazeActive.AsObservable(), memoryActive.AsObservable(), numbersActive.AsObservable()},
                {present(memoryRound), present(numbersRound)},
                gameEvents.AsObservable()};
    }
    // Kept out of the fixture's constructor so that a test can change the clips before the
    // presenter first asks for them.
    void Bind() { presenter = std::make_unique<MusicPresenter>(Cues(), rig.bank, menu, game, rig.clock); }

    float MenuLevel() const { return rig.Level(SoundNames::MusicMenu); }
    float GameLevel() const { return rig.Level(SoundNames::MusicGame); }
    // The level of the game clip's opening, which is quieter than the rest and so tells a
    // restarted theme from one that simply played on.
    float GameStartLevel() const { return rig.clips.find(SoundNames::MusicGame)->second.markedLevel; }

    SfxTestRig rig;
    AudioSource menu{rig.mixer, AudioMixerGroup::Music};
    AudioSource game{rig.mixer, AudioMixerGroup::Music};
    ObservableValue<bool> mazeActive{false}, memoryActive{false}, numbersActive{false};
    ObservableValue<int> memoryRound{0}, numbersRound{0};
    Subject<GameEventArgs> gameEvents;
    // Declared last and therefore destroyed first, while the sources, signals and clock it was
    // given still exist.
    std::unique_ptr<MusicPresenter> presenter;
};

TEST_F(MusicPresenterTest, AtStartTheMenuThemeFadesInAloneAndLoops) {
    Bind();
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);  // a fade, not a jump
    rig.clock.Advance(Settle);
    EXPECT_TRUE(menu.IsPlaying());
    EXPECT_TRUE(menu.Loop());
    EXPECT_FALSE(game.IsPlaying());
    EXPECT_NEAR(rig.Heard(), MenuLevel(), Tolerance);
    // At 41 s in total the 30 s clip has ended once, so hearing it at full level shows that it
    // looped.
    rig.clock.Advance(40.0);  // past the end of the 30 s clip
    EXPECT_NEAR(rig.Heard(), MenuLevel(), Tolerance);
}

TEST_F(MusicPresenterTest, AMemoryGameSwapsThemesAndEachNewRoundRestartsTheGameTheme) {
    Bind();
    rig.clock.Advance(Settle);
    struct Step {
        const char* what;
        std::function<void()> act;
        double wait;
        bool menuPlays, gamePlays;
        float heard;  // the game theme's clip is quieter in its first 2 s: that shows a restart
    };
    // One second after the first round the theme is still in its quiet 2 s opening; 3 s later it
    // is at about 4 s and at full level. The next round must bring the opening back. When the
    // round goes but the game stays active, neither theme plays; the menu theme returns only with
    // the game inactive.
    const Step steps[] = {
        {"game active", [&] { memoryActive.Set(true); }, Settle, false, false, 0.0f},
        {"first round", [&] { memoryRound.Set(1); }, Settle, false, true, GameStartLevel()},
        {"well into it", [] {}, 3.0, false, true, GameLevel()},
        {"next round", [&] { memoryRound.Set(2); }, Settle, false, true, GameStartLevel()},
        {"round gone", [&] { memoryRound.Set(0); }, Settle, false, false, 0.0f},
        {"game inactive", [&] { memoryActive.Set(false); }, Settle, true, false, MenuLevel()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        rig.clock.Advance(step.wait);
        EXPECT_EQ(menu.IsPlaying(), step.menuPlays);
        EXPECT_EQ(game.IsPlaying(), step.gamePlays);
        EXPECT_NEAR(rig.Heard(), step.heard, Tolerance);
    }
}

TEST_F(MusicPresenterTest, DragAndDropStartingAndFinishedSwapTheThemes) {
    Bind();
    rig.clock.Advance(Settle);
    struct Step {
        GameEventType event;
        bool menuPlays, gamePlays;
    };
    // Only Starting and Finished swap the themes. Stopping must leave the game theme on, as the
    // session is not over until Finished.
    const Step steps[] = {
        {GameEventType::SetModelsReceived, true, false},
        {GameEventType::Starting, false, true},
        {GameEventType::RoundStarted, false, true},
        {GameEventType::Stopping, false, true},
        {GameEventType::Finished, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(ToString(step.event)));
        gameEvents.OnNext(GameEventArgs(step.event));
        rig.clock.Advance(Settle);
        EXPECT_EQ(menu.IsPlaying(), step.menuPlays);
        EXPECT_EQ(game.IsPlaying(), step.gamePlays);
    }
}

TEST_F(MusicPresenterTest, TheMazeStopsTheMenuThemeAndPlaysNoGameTheme) {
    Bind();
    rig.clock.Advance(Settle);
    // The cues hold an active flag for the maze but no round, so this stops the menu theme and
    // nothing starts the game theme.
    mazeActive.Set(true);
    rig.clock.Advance(Settle);
    EXPECT_FALSE(menu.IsPlaying());
    EXPECT_FALSE(game.IsPlaying());
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);

    mazeActive.Set(false);
    rig.clock.Advance(Settle);
    EXPECT_TRUE(menu.IsPlaying());
    EXPECT_NEAR(rig.Heard(), MenuLevel(), Tolerance);
}

// A cut from full volume is a click; every switch must move the volumes in small frame steps.
TEST_F(MusicPresenterTest, SwitchingThemesCrossfadesInSmallSteps) {
    Bind();
    rig.clock.Advance(Settle);
    std::vector<float> menuVolumes, gameVolumes;
    // Records both volumes on each frame. A source that is not playing counts as 0, so stopping
    // one that is still loud appears as a large step and fails the check below.
    auto watch = rig.clock.OnFrame([&](double) {
        menuVolumes.push_back(menu.IsPlaying() ? menu.Volume() : 0.0f);
        gameVolumes.push_back(game.IsPlaying() ? game.Volume() : 0.0f);
    });
    gameEvents.OnNext(GameEventArgs(GameEventType::Starting));
    rig.clock.Advance(Settle);
    gameEvents.OnNext(GameEventArgs(GameEventType::Starting));  // the next game: the theme dips and restarts
    rig.clock.Advance(Settle);

    // The most a volume may move in one frame if it crosses the full range within the restart dip
    // at 60 frames a second. A dip of 0.5 s, for example, would allow 1/30 per frame; the small
    // extra absorbs float rounding.
    const float largestStep = static_cast<float>(1.0 / (FadingMusic::RestartDipSeconds * 60.0)) + 1e-4f;
    for (const auto* volumes : {&menuVolumes, &gameVolumes}) {
        // Before the first recorded frame the menu theme was at full volume and the game theme
        // silent, so a jump in that very frame is caught as well.
        float previous = (volumes == &menuVolumes) ? 1.0f : 0.0f;
        for (float v : *volumes) {
            EXPECT_LE(std::abs(v - previous), largestStep);
            previous = v;
        }
    }
    EXPECT_EQ(menuVolumes.back(), 0.0f);
    EXPECT_EQ(gameVolumes.back(), 1.0f);
    // The first 60 frames are the first second, when the game theme fades in from 0 and is below
    // 0.5 anyway. Skipping them leaves only the dip of the second start to bring the minimum down.
    EXPECT_LT(*std::min_element(gameVolumes.begin() + 60, gameVolumes.end()), 0.5f);  // the second start dipped
}

TEST_F(MusicPresenterTest, AThemeStillDecodingStartsOnceItIsThereUnlessStoppedMeanwhile) {
    struct Case {
        const char* name;
        bool stoppedBeforeReady;
        bool missing;
        bool heard;
    };
    const Case cases[] = {
        {"played, then ready", false, false, true},
        {"played and stopped, then ready", true, false, false},
        {"played, then found missing", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has three states: empty while the clip is still decoding, a null pointer when it turned
        // out to be missing, and a clip once it is ready.
        std::optional<std::shared_ptr<const AudioClip>> ready;
        AudioSource source{rig.mixer, AudioMixerGroup::Music};
        // The clip is fetched through a callback that reads the variable above, so assigning it
        // later is how decoding finishes here. Bind is not called, so this source is the only one
        // heard.
        FadingMusic music(source, [&] { return ready; }, rig.clock);
        music.Play();
        // The music counts as on while it waits for its clip, although the source itself is not
        // playing yet.
        EXPECT_TRUE(music.IsOn());
        rig.clock.Advance(Settle);
        EXPECT_FALSE(source.IsPlaying());
        if (c.stoppedBeforeReady) music.Stop();
        // In the missing case this stores a null pointer inside the optional, which differs from
        // leaving it empty: the answer has arrived, and it is that there is no clip.
        ready = c.missing ? nullptr : std::shared_ptr<const AudioClip>(testing::MakeFakeClip("menu", {MenuLevel(), 30.0}));
        rig.clock.Advance(Settle);
        EXPECT_EQ(source.IsPlaying(), c.heard);
        // A clip found missing must also turn the music off, not leave it waiting.
        EXPECT_EQ(music.IsOn(), c.heard);
        EXPECT_NEAR(rig.Heard(), c.heard ? MenuLevel() : 0.0f, Tolerance);
    }
}

TEST_F(MusicPresenterTest, ThemesWithoutClipsStaySilent) {
    // Has to come before Bind, because the presenter starts the menu theme at once.
    rig.clips.clear();
    LogCapture log;
    Bind();
    memoryActive.Set(true);
    memoryRound.Set(1);
    rig.clock.Advance(Settle);
    EXPECT_FALSE(menu.IsPlaying());
    EXPECT_FALSE(game.IsPlaying());
    // The menu theme is asked for at the start and the game theme at the first round, which makes
    // two warnings.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);  // one per theme, not one per switch
}

}  // namespace
}  // namespace td
