/*
 * Keeps two looping themes and turns game state into Play and Stop calls on them. Those calls
 * mostly set a target level, a speed and what to do at silence; Step, run on each frame, moves the
 * volume and carries that out. The latest call wins, as it overwrites all three.
 */
#include "audio/sfx/MusicPresenter.h"

#include <algorithm>

#include "audio/sfx/SoundNames.h"
#include "engine/core/Errors.h"

namespace td {

namespace {
std::unique_ptr<FadingMusic> MakeTheme(AudioSource& source, SoundBank& bank, std::string_view name,
                                       FrameScheduler& scheduler) {
    TD_ASSERT(source.Group() == AudioMixerGroup::Music,
              "route the themes' sources to AudioMixerGroup::Music, or the music switch will not reach them");
    if (auto clip = bank.TryGet(name)) return std::make_unique<FadingMusic>(source, *clip, scheduler);
    // The name is copied because the function is kept and called on later frames, when the view's
    // text may be gone.
    return std::make_unique<FadingMusic>(source, [&bank, n = std::string(name)] { return bank.TryGet(n); }, scheduler);
}
}  // namespace

FadingMusic::FadingMusic(AudioSource& source, std::shared_ptr<const AudioClip> clip, FrameScheduler& scheduler)
    : _source(source), _clip(std::move(clip)) {
    _source.SetClip(_clip);
    _source.SetLoop(true);
    _frames = scheduler.OnFrame([this](double dt) { Step(dt); });
}

FadingMusic::FadingMusic(AudioSource& source, PendingClip pending, FrameScheduler& scheduler)
    : _source(source), _pending(std::move(pending)) {
    _frames = scheduler.OnFrame([this](double dt) { Step(dt); });
}

void FadingMusic::Play() {
    if (!_clip && !_pending) return;
    _on = true;
    if (!_clip) return;  // starts once the clip is decoded
    if (_source.IsPlaying() && _level > 0.0f) {
        // Cutting a heard loop would click: dip out first, then start again.
        _target = 0.0f;
        // 1 / 0.15 is about 6.7 a second, faster than either fade, so a Play during a fade-out
        // speeds up the rest of the way down.
        _perSecond = std::max(_perSecond, 1.0 / RestartDipSeconds);
        _after = AfterSilence::Restart;
        return;
    }
    StartFromBeginning();
}

void FadingMusic::Stop() {
    _on = false;
    if (!_source.IsPlaying()) {
        _after = AfterSilence::Nothing;
        _level = _target = 0.0f;
        return;
    }
    _target = 0.0f;
    _perSecond = 1.0 / FadeOutSeconds;
    _after = AfterSilence::Stop;
}

void FadingMusic::StartFromBeginning() {
    _level = 0.0f;
    _source.SetVolume(0.0f);
    _source.Play();
    _target = 1.0f;
    _perSecond = 1.0 / FadeInSeconds;
    _after = AfterSilence::Nothing;
}

void FadingMusic::Step(double dt) {
    // An empty answer means ask again next frame. An answer holding a null clip is final: asking
    // ends, and later Play calls do nothing.
    if (_pending) {
        auto clip = _pending();
        if (!clip) return;
        _pending = nullptr;
        _clip = std::move(*clip);
        _source.SetClip(_clip);
        _source.SetLoop(true);
        if (_on && _clip) StartFromBeginning();
        if (!_clip) _on = false;
        return;
    }
    if (_level != _target) {
        const auto step = static_cast<float>(_perSecond * dt);
        // Clamped at the target, so a long frame cannot overshoot it.
        _level = _target > _level ? std::min(_target, _level + step) : std::max(_target, _level - step);
        _source.SetVolume(_level);
    }
    if (_level > 0.0f) return;
    // Taken and cleared in one go, so a stop or restart happens once and not on every silent
    // frame.
    const auto after = std::exchange(_after, AfterSilence::Nothing);
    if (after == AfterSilence::Stop) _source.Stop();
    if (after == AfterSilence::Restart) StartFromBeginning();
}

MusicPresenter::MusicPresenter(MusicCues cues, SoundBank& bank, AudioSource& menuTheme, AudioSource& gameTheme,
                               FrameScheduler& scheduler)
    : _menu(MakeTheme(menuTheme, bank, SoundNames::MusicMenu, scheduler)),
      _game(MakeTheme(gameTheme, bank, SoundNames::MusicGame, scheduler)) {
    // Dropping repeats matters because Play restarts a theme already heard: a second false in a
    // row would dip the menu theme and begin it again.
    _subscriptions += Merge(std::move(cues.miniGamesActive)).DistinctUntilChanged().Subscribe([this](bool active) {
        if (active) _menu->Stop();
        else _menu->Play();
    });
    _subscriptions += Merge(std::move(cues.roundsPresent)).Subscribe([this](bool present) {
        if (present) _game->Play();
        else _game->Stop();
    });
    _subscriptions += cues.gameEvents.Subscribe([this](const GameEventArgs& event) {
        if (event.EventType == GameEventType::Finished) {
            _menu->Play();
            _game->Stop();
        } else if (event.EventType == GameEventType::Starting) {
            _menu->Stop();
            _game->Play();
        }
    });
}

}  // namespace td
