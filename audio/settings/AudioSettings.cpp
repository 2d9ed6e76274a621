/*
 * Turns on/off switches into mixer levels and keeps three of them in the preferences. The
 * constructor subscribes the levels first, so the values that Initialize loads reach the mixer
 * through the same path as a later toggle. Initialize then adds the saving subscriptions, and
 * Dispose drops both kinds before its final write.
 */
#include "audio/settings/AudioSettings.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

// The handle is captured by value, so the subscription needs the mixer to live on but not the
// handle passed in.
Subscription Level(const ObservableValue<bool>& on, const AudioMixerGroupHandle& group, float onDecibels) {
    return on.Subscribe(
        [group, onDecibels](bool value) { group.SetLevel(value ? onDecibels : AudioSettings::OffDecibels); });
}

}  // namespace

AudioSettings::AudioSettings(IPreferences& preferences, AudioMixerGroupHandle mixerMaster,
                             AudioMixerGroupHandle mixerSfx, AudioMixerGroupHandle mixerMusic,
                             AudioMixerGroupHandle mixerSpeech)
    : _preferences(preferences), _master(mixerMaster), _sfx(mixerSfx), _music(mixerMusic), _speech(mixerSpeech) {
    TD_ASSERT(_master.Type() == AudioMixerType::Master && _sfx.Type() == AudioMixerType::Sfx &&
                  _music.Type() == AudioMixerType::Music && _speech.Type() == AudioMixerType::Speech,
              "hand the groups in the order Master, Sfx, Music, Speech");
    // Ignores the value it is sent and reads both switches, so it serves either one: with MusicOn
    // true and GameMusicOn false the group goes to OffDecibels, and turning MusicOn off and on
    // again leaves it there.
    auto music = [this, group = _music](bool) {
        group.SetLevel(MusicOn.Value() && GameMusicOn.Value() ? MusicOnDecibels : OffDecibels);
    };
    _subscriptions += MusicOn.Subscribe(music);
    _subscriptions += GameMusicOn.Subscribe(music);
    _subscriptions += Level(SfxOn, _sfx, SfxOnDecibels);
    _subscriptions += Level(SpeechOn, _speech, SpeechOnDecibels);
}

AudioSettings::AudioSettings(IPreferences& preferences, AudioMixer& mixer)
    : AudioSettings(preferences, {mixer, AudioMixerType::Master}, {mixer, AudioMixerType::Sfx},
                    {mixer, AudioMixerType::Music}, {mixer, AudioMixerType::Speech}) {}

bool AudioSettings::Load(std::string_view key) const {
    if (!_preferences.HasKey(key)) return true;
    // A string under the key reads as the default; a sentinel tells it from a real 1.
    constexpr std::string_view notText = "\x01";
    if (std::string text = _preferences.GetString(key, notText); text != notText) {
        Log::Warning("AudioSettings: '{}' holds the text '{}', not 0 or 1; reading it as on", key, text);
        return true;
    }
    // 0 gives off and 1 gives on; a stored 2 is logged and gives on.
    int value = _preferences.GetInt(key, 1);
    if (value != 0 && value != 1)
        Log::Warning("AudioSettings: '{}' holds {}, not 0 or 1; reading it as on", key, value);
    return value != 0;
}

void AudioSettings::Initialize() {
    // Loading comes before persist is called, so reading the store doesn't write it back.
    SfxOn.Set(Load(SfxKey));
    MusicOn.Set(Load(MusicKey));
    SpeechOn.Set(Load(SpeechKey));
    auto persist = [this](ObservableValue<bool>& on, std::string_view key) {
        // Skip(1) drops the current value handed over on subscribing; DistinctUntilChanged then
        // drops repeats, so setting true twice in a row saves once.
        _subscriptions += on.AsObservable().Skip(1).DistinctUntilChanged().Subscribe([this, key](bool value) { Store(key, value); });
    };
    persist(SfxOn, SfxKey);
    persist(MusicOn, MusicKey);
    persist(SpeechOn, SpeechKey);
}

void AudioSettings::Store(std::string_view key, bool on) {
    if (_disposed) return;
    _preferences.SetInt(key, on ? 1 : 0);
    _preferences.Save();
}

void AudioSettings::Dispose() {
    if (_disposed) return;
    _disposed = true;
    // Cleared first, so no switch change can move a level or save from here on. All three keys are
    // then written even if untouched, which gives a missing key a stored value.
    _subscriptions.Clear();
    _preferences.SetInt(SfxKey, SfxOn.Value() ? 1 : 0);
    _preferences.SetInt(SpeechKey, SpeechOn.Value() ? 1 : 0);
    _preferences.SetInt(MusicKey, MusicOn.Value() ? 1 : 0);
    _preferences.Save();
}

}  // namespace td
