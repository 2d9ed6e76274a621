/*
 * Ties each toggle to its switch in both directions. Bind copies the switches into the toggles
 * first and subscribes afterwards, and the subscriptions hold plain pointers, so toggles and
 * settings must outlive them.
 */
#include "audio/settings/views/AudioSettingsPresenter.h"

namespace td {

namespace {

void Follow(Subscriptions& subscriptions, ObservableValue<bool>& on, Toggle& toggle) {
    ObservableValue<bool>* target = &on;
    Toggle* control = &toggle;
    // The toggle's current value is already the switch's; only changes go back.
    subscriptions += toggle.isOn.AsObservable().Skip(1).Subscribe([target](bool value) { target->Set(value); });
    subscriptions += on.AsObservable().Skip(1).Subscribe([control](bool value) { control->isOn.Set(value); });
}

}  // namespace

void AudioSettingsPresenter::Bind(AudioSettings& settings, Toggle& sfx, Toggle& music, Toggle& speech) {
    // Old links go before the toggles are set; otherwise a second Bind would push the new
    // settings' values into the old ones.
    _subscriptions.Clear();
    sfx.isOn.Set(settings.SfxOn.Value());
    music.isOn.Set(settings.MusicOn.Value());
    speech.isOn.Set(settings.SpeechOn.Value());
    Follow(_subscriptions, settings.SfxOn, sfx);
    Follow(_subscriptions, settings.MusicOn, music);
    Follow(_subscriptions, settings.SpeechOn, speech);
}

}  // namespace td
