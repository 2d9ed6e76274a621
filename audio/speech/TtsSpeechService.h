#pragma once
// The game's voice over a text-to-speech engine. A text the clip bank holds for the current
// language plays that clip; anything else is synthesised live with the language's voice. Each
// output (the service's own source on the speech group, or a caller's source) says its utterances
// one after another, in the order asked.
//
// "Speech ended" is one notice for every utterance: one finished playing, or one failed (the
// engine could not say it, or its source was destroyed first). SpeakObservable ends at the first
// such notice after its subscription, whichever utterance it belongs to.
//
// The engine's Update is driven from the scheduler's frames; the mixer must outlive the service.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/SpeechService.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scheduler.h"
#include "engine/localization/Localization.h"
#include "engine/tts/ClipBank.h"
#include "engine/tts/TextToSpeech.h"

namespace td {

class TtsSpeechService final : public ISpeechService {
public:
    // Starts on the next frame: asks the engine for its voices, and once they are ready takes the
    // one for the localisation's two-letter language (else English's). It takes it again whenever
    // the language changes. clips may be null: everything is then synthesised.
    TtsSpeechService(FrameScheduler& scheduler, std::shared_ptr<ITextToSpeechEngine> engine,
                     const Localization& localization, AudioMixer& mixer, ClipBank* clips = nullptr);
    ~TtsSpeechService() override;
    TtsSpeechService(const TtsSpeechService&) = delete;
    TtsSpeechService& operator=(const TtsSpeechService&) = delete;

    void Speak(const std::string& textToSpeech) override;
    // The source should be on the speech group so the speech switch applies; it may be destroyed
    // while it speaks (its utterances then end as failed).
    void Speak(const std::string& textToSpeech, IAudioSource* audioSource) override;
    Observable<std::string> SpeakObservable(const std::string& textToSpeech) override;

    // Each voice the engine reported, in order; a second report adds its voices again.
    const std::vector<TtsVoice>& Voices() const { return _voices; }
    Observable<TtsVoice> VoiceAdded() const { return _voiceAdded.AsObservable(); }
    // None until the engine's voices are ready (its default voice speaks meanwhile).
    const std::optional<TtsVoice>& CurrentVoice() const { return _voice; }
    const AudioSource& Output() const { return _ownSource; }

    // Utterances asked so far by where their sound comes from: a language's clip bank, or live.
    struct Tally {
        std::map<std::string, int, std::less<>> clips;  // by language
        int live = 0;
    };
    const Tally& Spoken() const { return _spoken; }

    // Lets go of the engine's notices and the clock and stops the own output; nothing is said after.
    void Dispose();

private:
    struct Utterance {
        std::string text;
        UtteranceId engineId = 0;  // 0: played from the clip bank
        std::shared_ptr<const AudioClip> clip;  // empty while the engine renders it
    };
    struct Channel;

    void Start();
    void OnFrame();
    void OnVoicesReady();
    void ChooseVoice();
    void OnSynthesised(const TtsSynthesised& done);
    void OnFailed(const TtsFailure& failure);
    void OnPlayed(Channel& output);
    void Pump(Channel& output);
    Channel& CallerChannel(AudioSource& source);
    void RetireGoneChannels();
    bool FindUtterance(UtteranceId engineId, Channel*& output, std::deque<Utterance>::iterator& utterance);
    void NotifyEnded();

    FrameScheduler& _scheduler;
    std::shared_ptr<ITextToSpeechEngine> _engine;
    const Localization& _localization;
    ClipBank* _clips;
    AudioSource _ownSource;
    std::unique_ptr<Channel> _own;
    std::vector<std::unique_ptr<Channel>> _callers;

    std::vector<TtsVoice> _voices;
    Subject<TtsVoice> _voiceAdded;
    std::optional<TtsVoice> _voice;
    bool _voicesReady = false;
    Tally _spoken;

    Subject<Unit> _ended;
    Subscriptions _subscriptions;
    bool _disposed = false;
    AliveToken _alive;
};

}  // namespace td
