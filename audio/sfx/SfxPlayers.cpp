/*
 * Connects event streams to one-shots. Each player builds its sounds first and subscribes after,
 * so an event delivered during subscription finds them ready. Subscriptions are declared last in
 * the classes and so end before the sounds they use.
 */
#include "audio/sfx/SfxPlayers.h"

#include <utility>

#include "core/GameSignals.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

SfxPlayerBase::SfxPlayerBase(AudioSource& source, std::shared_ptr<const AudioClip> clip)
    : _source(&source), _clip(std::move(clip)) {
    TD_ASSERT(source.Group() == AudioMixerGroup::Sfx,
              "route effect sources to AudioMixerGroup::Sfx, or the effects switch will not reach them");
}

// Delegates with no clip so that the group check runs here too; only the name is kept for later.
SfxPlayerBase::SfxPlayerBase(AudioSource& source, SoundBank& bank, std::string_view clip)
    : SfxPlayerBase(source, nullptr) {
    _bank = &bank;
    _name = clip;
}

void SfxPlayerBase::Play() const {
    // Clearing the bank pointer makes this a single request: a clip that comes back null is not
    // asked for again, and the player stays silent.
    if (_bank) _clip = std::exchange(_bank, nullptr)->Get(_name);
    if (_clip) _source->PlayOneShot(_clip);
}

ButtonClickPlayer::ButtonClickPlayer(Observable<Unit> clicks, SoundBank& bank, AudioSource& source,
                                     std::string_view clip)
    : SfxPlayerBase(source, bank, clip) {
    _clicks = clicks.Subscribe([this] { Play(); });
}

RoundSfx::RoundSfx(const SignalBus& bus, SoundBank& bank, AudioSource& source)
    : _win(source, bank, SoundNames::Win) {
    _signal = bus.Subscribe<StartShowingRoundResultsSignal>([this] {
        Log::Info("Round results SFX!");
        _win.Play();
    });
}

DropZoneSfx::DropZoneSfx(Observable<Unit> shown, Observable<Unit> resolved, SoundBank& bank, AudioSource& source)
    : _show(source, bank, SoundNames::ZoneShow), _resolve(source, bank, SoundNames::ZoneResolve) {
    _subscriptions += shown.Subscribe([this] { _show.Play(); });
    _subscriptions += resolved.Subscribe([this] { _resolve.Play(); });
}

DraggableElementSfx::DraggableElementSfx(Observable<Unit> shown, Observable<bool> dragged, SoundBank& bank,
                                         AudioSource& source)
    : _show(source, bank, SoundNames::ElementShow), _release(source, bank, SoundNames::ElementRelease) {
    _subscriptions += shown.Subscribe([this] { _show.Play(); });
    _subscriptions += dragged.Subscribe([this](bool isDragged) {
        // Only letting go sounds; true, the start of a drag, is ignored.
        if (!isDragged) _release.Play();
    });
}

}  // namespace td
