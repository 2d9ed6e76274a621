#pragma once
// The menu theme and the game theme, switched as games start and stop. Both loop on sources
// routed to the Music group (the music switch mutes the group; the presenter never mutes).
//
// Three bindings, made at construction and ended with the presenter:
//   1. the full-screen mini-games' IsActive (maze, memory, numbers), merged, repeats dropped:
//      true stops the menu theme, false plays it; so the menu theme starts once at binding.
//   2. whether the memory or the numbers game has a round, merged, not filtered: a round plays
//      the game theme from the beginning (every new round restarts it), none stops it.
//   3. the drag-and-drop and scratch session's events: Starting swaps to the game theme,
//      Finished swaps back to the menu theme.
// The maze has no game theme; the pop-it game turns the music switch off itself.
//
// Starting a theme fades it in; stopping fades it out and then stops the source; restarting a
// theme that is heard dips it out quickly first. So every switch is a short crossfade, not a click.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/sfx/SoundBank.h"
#include "core/GameSignals.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

// One looping theme on one source, with fades driven by the frame clock.
class FadingMusic {
public:
    static constexpr double FadeInSeconds = 0.6;
    static constexpr double FadeOutSeconds = 0.8;
    static constexpr double RestartDipSeconds = 0.15;

    FadingMusic(AudioSource& source, std::shared_ptr<const AudioClip> clip, FrameScheduler& scheduler);
    // A clip still being decoded: asked each frame until it answers; a Play before then starts it
    // as soon as it is there.
    using PendingClip = std::function<std::optional<std::shared_ptr<const AudioClip>>()>;
    FadingMusic(AudioSource& source, PendingClip pending, FrameScheduler& scheduler);
    FadingMusic(const FadingMusic&) = delete;
    FadingMusic& operator=(const FadingMusic&) = delete;

    // From the beginning, even when it plays (after a short dip); nothing without a clip.
    void Play();
    // Fades out, then stops the source; nothing when it is stopped.
    void Stop();
    // Asked to play (and it has a clip), not stopped since.
    bool IsOn() const { return _on; }

private:
    enum class AfterSilence { Nothing, Stop, Restart };
    void Step(double dt);
    void StartFromBeginning();

    AudioSource& _source;
    std::shared_ptr<const AudioClip> _clip;
    PendingClip _pending;
    float _level = 0.0f;
    float _target = 0.0f;
    double _perSecond = 1.0;
    AfterSilence _after = AfterSilence::Nothing;
    bool _on = false;
    Subscription _frames;
};

struct MusicCues {
    // IsActive of the maze, memory and numbers games.
    std::vector<Observable<bool>> miniGamesActive;
    // For the memory and numbers games: whether CurrentRound holds a round (each new round yields true).
    std::vector<Observable<bool>> roundsPresent;
    // GameModel::GameEventsObservable().
    Observable<GameEventArgs> gameEvents;
};

class MusicPresenter {
public:
    // The sources must be routed to AudioMixerGroup::Music; the presenter sets their clips and looping.
    MusicPresenter(MusicCues cues, SoundBank& bank, AudioSource& menuTheme, AudioSource& gameTheme,
                   FrameScheduler& scheduler);
    MusicPresenter(const MusicPresenter&) = delete;
    MusicPresenter& operator=(const MusicPresenter&) = delete;

    const FadingMusic& MenuTheme() const { return *_menu; }
    const FadingMusic& GameTheme() const { return *_game; }

private:
    std::unique_ptr<FadingMusic> _menu;
    std::unique_ptr<FadingMusic> _game;
    Subscriptions _subscriptions;
};

}  // namespace td
