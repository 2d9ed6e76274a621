#include "audio/speech/TtsSpeechService.h"

#include <algorithm>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

// Where utterances are played, each after the one before.
struct TtsSpeechService::Channel {
    AudioSource* source = nullptr;
    // A caller's source only: our listener to its Finished stream, which the source owns, so it
    // expires with the source (see the ownership note in Observable.h). That is how we learn the
    // source is gone before touching it.
    std::weak_ptr<Sink<Unit>> listener;
    bool own = false;
    Subscription finished;
    std::deque<Utterance> queue;
    bool playing = false;

    bool IsGone() const { return !own && listener.expired(); }
};

TtsSpeechService::TtsSpeechService(FrameScheduler& scheduler, std::shared_ptr<ITextToSpeechEngine> engine,
                                   const Localization& localization, AudioMixer& mixer, ClipBank* clips)
    : _scheduler(scheduler),
      _engine(std::move(engine)),
      _localization(localization),
      _clips(clips),
      _ownSource(mixer, AudioMixerGroup::Speech),
      _own(std::make_unique<Channel>()) {
    TD_ASSERT(_engine != nullptr, "pass a text-to-speech engine (NullTextToSpeechEngine where there is no voice)");
    _own->source = &_ownSource;
    _own->own = true;
    _own->finished = _ownSource.Finished().Subscribe([this] { OnPlayed(*_own); });
    _subscriptions += _engine->Synthesised().Subscribe([this](const TtsSynthesised& done) { OnSynthesised(done); });
    _subscriptions += _engine->Failed().Subscribe([this](const TtsFailure& failure) { OnFailed(failure); });
    _subscriptions += _scheduler.Post([this] { Start(); });
    _subscriptions += _scheduler.OnFrame([this](double) { OnFrame(); });
}

TtsSpeechService::~TtsSpeechService() { Dispose(); }

void TtsSpeechService::Dispose() {
    if (_disposed) return;
    _disposed = true;
    _subscriptions.Clear();
    _callers.clear();  // their listeners end with them; the callers' sources are theirs to stop
    _own->finished.Dispose();
    _own->queue.clear();
    _ownSource.Stop();
    _ended.OnCompleted();  // releases every SpeakObservable still waiting
}

void TtsSpeechService::Start() {
    _subscriptions += _engine->VoicesReady().Subscribe([this] { OnVoicesReady(); });
    _subscriptions += _voiceAdded.Subscribe(
        [](const TtsVoice& voice) { Log::Info("Speech: added voice = '{}'", ToString(voice)); });
    _subscriptions += _localization.CurrentLanguage().AsObservable().Skip(1).Subscribe([this] {
        if (_voicesReady) ChooseVoice();
    });
    _engine->ReloadVoices();
}

void TtsSpeechService::OnFrame() {
    _engine->Update();
    RetireGoneChannels();
}

void TtsSpeechService::OnVoicesReady() {
    for (const auto& voice : _engine->Voices()) {
        _voices.push_back(voice);
        _voiceAdded.OnNext(voice);
    }
    _voicesReady = true;
    ChooseVoice();
}

void TtsSpeechService::ChooseVoice() {
    const std::string language = _localization.TwoLetterIsoLanguageName();
    Log::Info("Speech: get voice for culture = '" + language + "'");
    _voice = _engine->FindVoice(language, "en", _localization.Region());
    Log::Info("Speech: current voice = '{}'", _voice ? ToString(*_voice) : std::string());
}

void TtsSpeechService::Speak(const std::string& textToSpeech) { Speak(textToSpeech, nullptr); }

void TtsSpeechService::Speak(const std::string& textToSpeech, IAudioSource* audioSource) {
    if (_disposed) {
        Log::Warning("Speech: '{}' asked of a closed speech service", textToSpeech);
        return;
    }
    Channel& output = audioSource ? CallerChannel(*audioSource) : *_own;
    Utterance utterance{textToSpeech, 0, nullptr};
    const std::string language = _localization.TwoLetterIsoLanguageName();
    if (_clips) utterance.clip = _clips->Clip(language, textToSpeech);
    // Once a language: where its clips come late (a page fetches them after its menu), from when.
    if (utterance.clip && _spoken.clips[language]++ == 0) Log::Info("Speech: '{}' speaks from its clips", language);
    if (!utterance.clip) ++_spoken.live;
    if (!utterance.clip) utterance.engineId = _engine->Speak(textToSpeech, _voice, 1.0f, 1.0f, 1.0f);
    Log::Debug("Speech: say '{}' ({})", textToSpeech, utterance.clip ? "clip" : "live");
    output.queue.push_back(std::move(utterance));
    Pump(output);
}

Observable<std::string> TtsSpeechService::SpeakObservable(const std::string& textToSpeech) {
    FrameScheduler* scheduler = &_scheduler;
    return Observable<std::string>(
        [this, alive = _alive.Watch(), scheduler, textToSpeech](const SinkPtr<std::string>& sink) {
            auto end = [sink, textToSpeech] {
                sink->Next(textToSpeech);
                sink->Completed();
            };
            if (alive.expired() || _disposed) {
                // Nothing will be said; still end after Subscribe, like every other utterance.
                sink->SetUpstream(scheduler->Post(end));
                return;
            }
            // Listen first: whatever ends next, even an utterance asked before this one, ends the wait.
            sink->SetUpstream(_ended.AsObservable().Subscribe(end, {}, end));
            Speak(textToSpeech);
        });
}

TtsSpeechService::Channel& TtsSpeechService::CallerChannel(AudioSource& source) {
    for (auto& output : _callers)
        if (output->source == &source) {
            if (!output->IsGone()) return *output;
            RetireGoneChannels();  // a new source where a destroyed one was
            break;
        }
    auto output = std::make_unique<Channel>();
    Channel* raw = output.get();
    raw->source = &source;
    auto listener = std::make_shared<Sink<Unit>>([this, raw](const Unit&) { OnPlayed(*raw); }, nullptr, nullptr);
    raw->finished = source.Finished().SubscribeSink(listener);
    raw->listener = listener;
    if (source.Group() != AudioMixerGroup::Speech)
        Log::Warning("Speech: a source outside the speech group speaks; the speech switch will not reach it");
    _callers.push_back(std::move(output));
    return *raw;
}

void TtsSpeechService::RetireGoneChannels() {
    std::vector<std::unique_ptr<Channel>> gone;
    for (auto& output : _callers)
        if (output->IsGone()) gone.push_back(std::move(output));
    std::erase(_callers, nullptr);
    // Listeners may speak again while we report; the outputs are off the list by then.
    for (auto& output : gone)
        for (auto& utterance : output->queue) {
            Log::Debug("Speech: the source of '{}' went away", utterance.text);
            NotifyEnded();
        }
}

bool TtsSpeechService::FindUtterance(UtteranceId engineId, Channel*& output,
                                     std::deque<Utterance>::iterator& utterance) {
    auto search = [&](Channel& candidate) {
        auto found = std::find_if(candidate.queue.begin(), candidate.queue.end(),
                                  [engineId](const Utterance& u) { return u.engineId == engineId && !u.clip; });
        if (found == candidate.queue.end()) return false;
        output = &candidate;
        utterance = found;
        return true;
    };
    if (search(*_own)) return true;
    for (auto& caller : _callers)
        if (search(*caller)) return true;
    return false;
}

void TtsSpeechService::OnSynthesised(const TtsSynthesised& done) {
    if (!done.pcm) {
        OnFailed({done.id, "the engine handed back no sound"});
        return;
    }
    Channel* output = nullptr;
    std::deque<Utterance>::iterator utterance;
    if (!FindUtterance(done.id, output, utterance)) return;  // its source went away meanwhile
    utterance->clip = done.pcm;
    Pump(*output);
}

void TtsSpeechService::OnFailed(const TtsFailure& failure) {
    Channel* output = nullptr;
    std::deque<Utterance>::iterator utterance;
    if (!FindUtterance(failure.id, output, utterance)) return;
    Log::Warning("Speech: could not say '{}': {}", utterance->text, failure.message);
    output->queue.erase(utterance);
    Pump(*output);
    NotifyEnded();
}

void TtsSpeechService::OnPlayed(Channel& output) {
    if (!output.playing) return;  // the caller's own sound on its source
    output.playing = false;
    output.queue.pop_front();
    Pump(output);
    NotifyEnded();
}

void TtsSpeechService::Pump(Channel& output) {
    if (output.playing || output.queue.empty() || output.IsGone()) return;
    const auto& next = output.queue.front();
    if (!next.clip) return;  // still being rendered; later ones wait their turn
    output.playing = true;
    output.source->PlayPcm(next.clip);
}

void TtsSpeechService::NotifyEnded() { _ended.OnNext(Unit{}); }

}  // namespace td
