#include "app/AppAudio.h"

#include <algorithm>

#include "audio/sfx/SoundNames.h"
#include "engine/audio/ClipLoader.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Log.h"

namespace td {

namespace {
std::unique_ptr<IAudioBackend> MakeBackend(const AppOptions& options) {
    if (options.headless) return std::make_unique<NullAudioBackend>(options.audioOut);
    return std::make_unique<SdlAudioBackend>();
}

SoundIndex ReadIndex(const std::string& assetsDir) { return SoundIndex::ReadFile(assetsDir + "/sounds/index.json"); }

SoundBank MakeBank(const SoundIndex& index, const std::string& assetsDir) {
    return SoundBank(MakeIndexedLoader(index, assetsDir + "/sounds",
                                       [](const std::string& path) { return LoadClipFromFile(path); }),
                     MakeIndexedComing(index, "sounds", LateFiles::Read(assetsDir)));
}
}  // namespace

AppAudio::AppAudio(EngineHost& host, IPreferences& preferences, const std::string& assetsDir)
    : _scheduler(host.Scheduler()),
      _index(ReadIndex(assetsDir)),
      _backend(MakeBackend(host.Options())),
      _settings(preferences, _mixer),
      _pause(_mixer, host.Paused().AsObservable()),
      _bank(MakeBank(_index, assetsDir)),
      _sfx(_mixer, AudioMixerGroup::Sfx),
      _menuTheme(_mixer, AudioMixerGroup::Music),
      _gameTheme(_mixer, AudioMixerGroup::Music),
      _speech(_mixer, AudioMixerGroup::Speech),
      _cue(MakeCuePlayer(_bank, _sfx)) {
    _settings.Initialize();
#ifndef __EMSCRIPTEN__
    _backend->Start(_mixer);
#endif
    // Decoded off the frame thread, the menu's music first: the menu shows without waiting for
    // them, and no effect decodes inside a frame once its turn has come.
    auto names = _index.Names();
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == SoundNames::MusicMenu; });
    // Only the menu's music shares the processor with the first frame; the rest follows it.
    const std::size_t first = !names.empty() && names.front() == SoundNames::MusicMenu ? 1 : 0;
    _bank.DecodeInBackground(std::move(names), EndDecoderThread, first);
    _frames = _scheduler.OnFrame([this](double dt) {
        // Work posted in a frame runs in the next, once this one is presented.
        if (!_restDecoding) {
            _restDecoding = true;
            _decodeRest = _scheduler.Post([this] {
#ifdef __EMSCRIPTEN__
                // The page opens its audio after the menu is drawn: it could not play before the
                // child's first touch anyway, and opening it holds the page's one thread.
                _backend->Start(_mixer);
#endif
                _bank.ResumeDecoding();
            });
        }
        _backend->Update(dt);
        _mixer.Update();
        // A sound that will end (speech, an effect) keeps frames coming on a still screen, so its
        // end is heard of at once and what follows it (the next words, the next round) starts on time.
        std::size_t loops = (_menuTheme.IsPlaying() ? 1 : 0) + (_gameTheme.IsPlaying() ? 1 : 0);
        if (_mixer.VoiceCount() > loops) _awake = _scheduler.Post([] {});
    });
}

AppAudio::~AppAudio() {
    _awake = {};
    _frames = {};
    _element.reset();
    _zones.clear();
    _round.reset();
    _music.reset();
    _settings.Dispose();
    _mixer.StopAll();
    _backend->Stop();
}

void AppAudio::BindMusic(MusicCues cues, const SignalBus& bus) {
    _music = std::make_unique<MusicPresenter>(std::move(cues), _bank, _menuTheme, _gameTheme, _scheduler);
    _round = std::make_unique<RoundSfx>(bus, _bank, _sfx);
}

void AppAudio::BindPuzzle(const PuzzleScreen& screen, DraggableElementModel& element) {
    using Mode = DropZoneModel::DropZoneMode;
    for (const auto& zone : screen.zones) {
        if (!zone.model) continue;
        auto mode = zone.model->Mode.AsObservable().DistinctUntilChanged();
        _zones.push_back(std::make_unique<DropZoneSfx>(mode.Where([](Mode m) { return m == Mode::Shown; }).AsUnit(),
                                                       mode.Where([](Mode m) { return m == Mode::Solved; }).AsUnit(),
                                                       _bank, _sfx));
    }
    _element = std::make_unique<DraggableElementSfx>(element.ShowCommand.AsObservable().AsUnit(),
                                                     element.Dragged.AsObservable(), _bank, _sfx);
}

}  // namespace td
