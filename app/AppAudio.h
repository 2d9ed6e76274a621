#pragma once
// Everything the app plays: the mixer and its device, the parent's three switches, the pause of the
// app in the background, the clips, the music that follows the games and the effects of the board.
#include <memory>
#include <string>
#include <vector>

#include "audio/settings/AudioSettings.h"
#include "audio/settings/PauseAudioController.h"
#include "audio/sfx/CuePlayer.h"
#include "audio/sfx/MusicPresenter.h"
#include "audio/sfx/SfxPlayers.h"
#include "audio/sfx/SoundBank.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Preferences.h"
#include "engine/platform/EngineHost.h"
#include "games/puzzle/views/PuzzleScreen.h"

namespace td {

class AppAudio {
public:
    // Headless runs mix on the game's clock with no device, so what they do never depends on one.
    AppAudio(EngineHost& host, IPreferences& preferences, const std::string& assetsDir);
    AppAudio(const AppAudio&) = delete;
    AppAudio& operator=(const AppAudio&) = delete;
    ~AppAudio();  // keeps the switches and closes the device

    AudioMixer& Mixer() { return _mixer; }
    AudioSettings& Settings() { return _settings; }
    SoundBank& Bank() { return _bank; }
    // Plays a named effect on the effects group.
    CuePlayer Cue() { return _cue; }
    AudioSource& SpeechSource() { return _speech; }

    // The music follows the games; the round's win plays its fanfare.
    void BindMusic(MusicCues cues, const SignalBus& bus);
    // The board's zones and element: a sound when one shows, is solved, is let go.
    void BindPuzzle(const PuzzleScreen& screen, DraggableElementModel& element);

private:
    FrameScheduler& _scheduler;
    SoundIndex _index;
    AudioMixer _mixer;
    std::unique_ptr<IAudioBackend> _backend;
    AudioSettings _settings;
    PauseAudioController _pause;
    SoundBank _bank;
    AudioSource _sfx;
    AudioSource _menuTheme;
    AudioSource _gameTheme;
    AudioSource _speech;
    CuePlayer _cue;
    std::unique_ptr<MusicPresenter> _music;
    std::unique_ptr<RoundSfx> _round;
    std::vector<std::unique_ptr<DropZoneSfx>> _zones;
    std::unique_ptr<DraggableElementSfx> _element;
    Subscription _frames;
    Subscription _awake;
    Subscription _decodeRest;
    bool _restDecoding = false;
};

}  // namespace td
