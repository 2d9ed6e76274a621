#pragma once
// Small players that turn model events into effects. Each plays one-shots of its clips through an
// AudioSource routed to the Sfx group (the effects switch then reaches them) and binds at construction;
// its subscriptions end with it. Sources and the bank must outlive the players.
//
// They take plain streams, not the game models, so this module stays below the games; the app binds:
//   DropZoneSfx          shown: zone.Mode == Shown (the value at binding included), resolved: == Solved
//   DraggableElementSfx  shown: element.ShowCommand, dragged: element.Dragged (delivers its value at once)
//   ButtonClickPlayer    clicks: button.onClick
#include <memory>
#include <string>
#include <string_view>

#include "audio/sfx/SoundBank.h"
#include "audio/sfx/SoundNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Observable.h"
#include "engine/core/SignalBus.h"

namespace td {

// One optional sound on one effects source.
class SfxPlayerBase {
public:
    SfxPlayerBase(AudioSource& source, std::shared_ptr<const AudioClip> clip);
    // The bank's clip, asked for at the first play: binding never waits for a decode.
    SfxPlayerBase(AudioSource& source, SoundBank& bank, std::string_view clip);

    // Overlapping one-shot of the clip; nothing when there is no clip.
    void Play() const;

private:
    AudioSource* _source;
    mutable SoundBank* _bank = nullptr;  // until the clip is had
    std::string _name;
    mutable std::shared_ptr<const AudioClip> _clip;
};

// The click of a button.
class ButtonClickPlayer final : public SfxPlayerBase {
public:
    ButtonClickPlayer(Observable<Unit> clicks, SoundBank& bank, AudioSource& source,
                      std::string_view clip = SoundNames::ButtonClick);
    ButtonClickPlayer(const ButtonClickPlayer&) = delete;
    ButtonClickPlayer& operator=(const ButtonClickPlayer&) = delete;

private:
    Subscription _clicks;
};

// The win sound whenever a round starts showing its results.
class RoundSfx final {
public:
    RoundSfx(const SignalBus& bus, SoundBank& bank, AudioSource& source);
    RoundSfx(const RoundSfx&) = delete;
    RoundSfx& operator=(const RoundSfx&) = delete;

private:
    SfxPlayerBase _win;
    Subscription _signal;
};

class DropZoneSfx final {
public:
    DropZoneSfx(Observable<Unit> shown, Observable<Unit> resolved, SoundBank& bank, AudioSource& source);
    DropZoneSfx(const DropZoneSfx&) = delete;
    DropZoneSfx& operator=(const DropZoneSfx&) = delete;

private:
    SfxPlayerBase _show;
    SfxPlayerBase _resolve;
    Subscriptions _subscriptions;
};

// Show sound on each show; release sound on each value false of dragged, the first one included.
class DraggableElementSfx final {
public:
    DraggableElementSfx(Observable<Unit> shown, Observable<bool> dragged, SoundBank& bank, AudioSource& source);
    DraggableElementSfx(const DraggableElementSfx&) = delete;
    DraggableElementSfx& operator=(const DraggableElementSfx&) = delete;

private:
    SfxPlayerBase _show;
    SfxPlayerBase _release;
    Subscriptions _subscriptions;
};

}  // namespace td
