#pragma once
// The parent's three sound switches (music, effects, speech). Each switch sets the level of its
// mixer group at once; nothing is stopped, so a source on a switched-off group plays on, unheard.
// The switches are read from the preferences in Initialize, saved at once on every change after it
// (a kill or a browser page closing keeps them) and once more in Dispose. A game that wants quiet
// turns GameMusicOn off, never the parent's switch, so its quiet is never stored.
#include <string_view>

#include "audio/settings/AudioMixerType.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Preferences.h"

namespace td {

class AudioSettings {
public:
    static constexpr std::string_view MusicKey = "settings.musicEnabled";
    static constexpr std::string_view SfxKey = "settings.sfxEnabled";
    static constexpr std::string_view SpeechKey = "settings.speechEnabled";

    // Levels in decibels; an off group goes to SilenceDecibels.
    static constexpr float MusicOnDecibels = -11.0f;
    static constexpr float SfxOnDecibels = -21.0f;
    static constexpr float SpeechOnDecibels = 5.0f;
    static constexpr float OffDecibels = SilenceDecibels;

    // The groups come in this order and each must be of its kind. The master group is kept, never
    // changed. Sets the three groups to their on levels.
    AudioSettings(IPreferences& preferences, AudioMixerGroupHandle mixerMaster, AudioMixerGroupHandle mixerSfx,
                  AudioMixerGroupHandle mixerMusic, AudioMixerGroupHandle mixerSpeech);
    // All four groups of one mixer.
    AudioSettings(IPreferences& preferences, AudioMixer& mixer);
    AudioSettings(const AudioSettings&) = delete;
    AudioSettings& operator=(const AudioSettings&) = delete;

    // Loads the switches (effects, music, speech); a missing key, or anything but 0, reads as on.
    // From then on each change of a switch is written and saved.
    void Initialize();
    // Stops levelling and writes the switches (effects, speech, music), then saves the store.
    // Once only; later calls do nothing.
    void Dispose();

    // The parent's switches: the popup's toggles.
    ObservableValue<bool> MusicOn{true};
    ObservableValue<bool> SfxOn{true};
    ObservableValue<bool> SpeechOn{true};
    // A game that wants the music quiet for a while; music plays only with both on. Not stored.
    ObservableValue<bool> GameMusicOn{true};

    const AudioMixerGroupHandle& MasterGroup() const { return _master; }

private:
    bool Load(std::string_view key) const;
    void Store(std::string_view key, bool on);

    IPreferences& _preferences;
    AudioMixerGroupHandle _master, _sfx, _music, _speech;
    Subscriptions _subscriptions;
    bool _disposed = false;
};

}  // namespace td
