/*
 * Turns speech requests into jobs that one worker thread renders, then raises the outcomes as
 * notices on the thread that calls Update. Speak and ReloadVoices go through Post into _jobs; Run
 * takes the jobs in order and pushes each outcome into _results; Update swaps that list out and
 * notifies. One mutex guards both queues and _stopping, and neither synthesis nor a listener runs
 * while it is held.
 */
#include "engine/tts/EspeakTextToSpeechEngine.h"

#include <utility>

namespace td {

EspeakTextToSpeechEngine::EspeakTextToSpeechEngine() : _worker([this] { Run(); }) {}

EspeakTextToSpeechEngine::~EspeakTextToSpeechEngine() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, or the worker could test its wait condition just before the change
        // and then sleep through the notify, leaving the join below waiting forever.
        _stopping = true;
        _jobs.clear();
    }
    _cancel = true;
    _wake.notify_all();
    _worker.join();
}

void EspeakTextToSpeechEngine::ReloadVoices() {
    Job job;
    job.listVoices = true;
    Post(std::move(job));
}

UtteranceId EspeakTextToSpeechEngine::Speak(const std::string& text, const std::optional<TtsVoice>& voice,
                                            float rate, float pitch, float volume) {
    Job job;
    job.id = ++_lastId;
    job.text = text;
    job.voice = voice;
    job.rate = rate;
    job.pitch = pitch;
    job.volume = volume;
    Post(std::move(job));
    return _lastId;
}

void EspeakTextToSpeechEngine::Post(Job job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void EspeakTextToSpeechEngine::Update() {
    std::vector<Result> results;
    {
        // The worker holds the lock only to push a result; if it does right now, take them next frame.
        std::unique_lock lock(_mutex, std::try_to_lock);
        if (!lock.owns_lock() || _results.empty()) return;
        // The swap empties the shared list so the lock can go before listeners run: one that calls
        // Speak locks _mutex again in Post, which would deadlock if it were still held here.
        results.swap(_results);
    }
    for (auto& result : results) {
        if (result.voicesListed) {
            _voices = std::move(result.voices);
            NotifyVoicesReady();
        } else if (result.error.empty()) {
            auto pcm = AudioClip::FromPcm(result.text, std::move(result.pcm), 1, result.sampleRate);
            NotifySynthesised({result.id, std::move(pcm)});
        } else {
            NotifyFailed({result.id, std::move(result.error)});
        }
    }
}

void EspeakTextToSpeechEngine::Run() {
    (void)_synthesiser.IsAvailable();  // loads the voice data before the first utterance is asked for
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        Result result;
        if (job.listVoices) {
            result.voicesListed = true;
            result.voices = _synthesiser.ListVoices();
        } else {
            result.id = job.id;
            result.text = std::move(job.text);
            result.pcm = _synthesiser.Synthesise(result.text, job.voice, job.rate, job.pitch, job.volume,
                                                 result.error, &_cancel);
            result.sampleRate = _synthesiser.SampleRate();
        }
        std::lock_guard lock(_mutex);
        // An outcome that arrives after shutdown began, perhaps cut short by _cancel, is dropped.
        if (_stopping) return;
        _results.push_back(std::move(result));
    }
}

}  // namespace td
