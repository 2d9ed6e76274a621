#pragma once
// The settings popup's three toggles, bound to the sound switches.
#include "audio/settings/AudioSettings.h"
#include "engine/scene/Ui.h"

namespace td {

class AudioSettingsPresenter final : public Component {
public:
    // Sets the toggles from the switches (effects, music, speech) before listening, so that first
    // setting writes nothing back. From then on a toggle sets its switch, and a switch changed
    // elsewhere (a game that wants quiet, the first load) moves its toggle.
    void Bind(AudioSettings& settings, Toggle& sfx, Toggle& music, Toggle& speech);

private:
    Subscriptions _subscriptions;
};

}  // namespace td
