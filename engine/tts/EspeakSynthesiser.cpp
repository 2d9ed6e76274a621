/*
 * Renders text to PCM through espeak-ng's process-wide state. Each public method takes the one
 * lock and makes sure the library is started before using it. Synthesise picks the voice, sets the
 * parameters and points the shared state at a local buffer; espeak then calls Collect, which fills
 * that buffer until the text ends or the cancel flag is set. ListVoices also records which espeak
 * file belongs to each voice name, and Synthesise uses that table to resolve the voice it is
 * given.
 */
#include "engine/tts/EspeakSynthesiser.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace td {

namespace {

constexpr int SilenceLevel = 64;         // about -54 dBFS: espeak's tails and breaths
constexpr double SilenceMarginSeconds = 0.01;
constexpr int NoPriority = 100;          // below every priority espeak writes

// The mutex guards all the other fields. It is held for a whole synthesis, so a second caller
// waits until the first has finished or been cancelled.
struct Global {
    std::mutex mutex;
    std::once_flag initialised;
    int sampleRate = 0;
    // Set while one synthesis runs, under mutex.
    std::vector<std::int16_t>* output = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::map<std::string, std::string, std::less<>> identifiers;  // voice name -> espeak file name
    // The voice espeak has selected now, as the string passed to it; empty when none is known to
    // be set, which makes the next synthesis select one.
    std::string currentVoice;
};

Global& State() {
    static Global global;
    return global;
}

// espeak calls this from inside espeak_Synth with one block of samples at a time, so blocks are
// appended. The final call carries a null wave. The cancel flag is looked at once per block, which
// sets how quickly a cancel takes effect.
int Collect(short* wave, int count, espeak_EVENT* /*events*/) {
    auto& state = State();
    if (state.cancel && state.cancel->load(std::memory_order_relaxed)) return 1;  // 1 tells espeak to stop
    if (wave && count > 0 && state.output) state.output->insert(state.output->end(), wave, wave + count);
    return 0;
}

// Call with the mutex held. A failed start also uses up the once flag: sampleRate stays 0 and
// later calls see the library as unavailable without trying again.
void Initialise(Global& state) {
    std::call_once(state.initialised, [&state] {
        // Without the DONT_EXIT option espeak would end the whole process when its data is
        // missing.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) {
            Log::Error("Speech: espeak-ng could not start (no voice data?); speaking is off");
            return;
        }
        espeak_SetSynthCallback(Collect);
        state.sampleRate = rate;
    });
}

// "en-gb-x-rp" -> "en-GB-x-rp": the region subtag in upper case, as cultures are written.
std::string CultureOf(std::string_view tag) {
    std::string culture(tag);
    const auto dash = culture.find('-');
    if (dash == std::string::npos) return culture;
    const auto end = culture.find('-', dash + 1);
    // For "en-gb-x-rp" the dashes are at 2 and 5, giving length 2. Subtags of other lengths, such
    // as the "029" of "en-029", stay as they are.
    const auto regionLength = (end == std::string::npos ? culture.size() : end) - dash - 1;
    if (regionLength == 2)
        for (size_t i = dash + 1; i < dash + 3; ++i)
            culture[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(culture[i])));
    return culture;
}

struct Ranked {
    TtsVoice voice;
    std::string identifier;
    int priority;  // of the bare language among the voice's tags
};

// espeak's list: per voice (priority byte, tag, '\0') pairs, ended by a zero priority.
std::optional<Ranked> Describe(const espeak_VOICE& entry) {
    // The check for a non-zero first byte also guarantees at least one tag, which the front()
    // calls below rely on.
    if (!entry.name || !entry.identifier || !entry.languages || !entry.languages[0]) return std::nullopt;
    if (std::string_view(entry.identifier).starts_with("mb/")) return std::nullopt;  // needs MBROLA data
    Ranked ranked{{entry.name, "", ""}, entry.identifier, NoPriority};
    std::vector<std::pair<std::string_view, int>> tags;
    for (const char* p = entry.languages; *p;) {
        const std::string_view tag(p + 1);
        tags.emplace_back(tag, static_cast<unsigned char>(*p));
        // Steps over the priority byte, the tag and its terminator: for "en" that is 2 + 2 = 4
        // bytes.
        p += tag.size() + 2;
    }
    ranked.voice.culture = CultureOf(tags.front().first);
    ranked.voice.language = std::string(tags.front().first.substr(0, tags.front().first.find('-')));
    // Mandarin is "cmn" first and "zh" after: the game asks by two-letter code.
    if (ranked.voice.language.size() == 3)
        for (const auto& [tag, priority] : tags)
            if (tag.size() == 2) {
                ranked.voice.language = std::string(tag);
                break;
            }
    // Takes the smallest number given to the bare language. A voice tagged only "en-us" has no
    // "en" tag, keeps NoPriority and sorts after voices that have one. Tags are compared as espeak
    // wrote them, so lowering the case has to wait until after this loop.
    for (const auto& [tag, priority] : tags)
        if (tag == ranked.voice.language) ranked.priority = std::min(ranked.priority, priority);
    for (auto& c : ranked.voice.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ranked;
}

}  // namespace

void TrimSilence(std::vector<std::int16_t>& samples, int sampleRate) {
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) >= SilenceLevel; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) {
        samples.clear();
        return;
    }
    // base() of the reverse iterator points one past the last loud sample, so it serves directly
    // as an exclusive end.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const auto margin = static_cast<std::ptrdiff_t>(SilenceMarginSeconds * sampleRate);
    // At 22050 Hz the margin is 220 samples: sound starting at sample 1000 is cut from 780, and
    // sound starting at 100 keeps everything from 0. The end is limited the same way by the
    // samples that remain.
    const auto begin = samples.begin() + std::max<std::ptrdiff_t>(0, (first - samples.begin()) - margin);
    const auto end = last + std::min<std::ptrdiff_t>(samples.end() - last, margin);
    samples = std::vector<std::int16_t>(begin, end);
}

bool EspeakSynthesiser::IsAvailable() const { return SampleRate() > 0; }

int EspeakSynthesiser::SampleRate() const {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    Initialise(state);
    return state.sampleRate;
}

std::vector<TtsVoice> EspeakSynthesiser::ListVoices() const {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    Initialise(state);
    if (state.sampleRate <= 0) return {};
    std::vector<Ranked> ranked;
    if (const espeak_VOICE** list = espeak_ListVoices(nullptr))
        for (; *list; ++list)
            if (auto voice = Describe(**list)) ranked.push_back(std::move(*voice));
    // Groups voices by language with the lowest priority number first; the stable sort leaves ties
    // in espeak's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.voice.language != b.voice.language) return a.voice.language < b.voice.language;
        return a.priority < b.priority;
    });
    std::vector<TtsVoice> voices;
    for (auto& entry : ranked) {
        // A name already in the table is accepted if it stands for the same file, so listing again
        // returns the same voices instead of dropping them all.
        if (!state.identifiers.emplace(entry.voice.name, entry.identifier).second &&
            state.identifiers[entry.voice.name] != entry.identifier)
            continue;  // a second voice of the same name could not be told apart
        voices.push_back(std::move(entry.voice));
    }
    return voices;
}

std::vector<std::int16_t> EspeakSynthesiser::Synthesise(const std::string& text, const std::optional<TtsVoice>& voice,
                                                        float rate, float pitch, float volume, std::string& error,
                                                        const std::atomic<bool>* cancel) const {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    Initialise(state);
    error.clear();
    if (state.sampleRate <= 0) {
        error = "espeak-ng is not available";
        return {};
    }
    // Known names map to their file; espeak also takes a name it has not listed to us, and "en" is its default.
    std::string wanted = "en";
    if (voice) {
        auto known = state.identifiers.find(voice->name);
        wanted = known != state.identifiers.end() ? known->second : voice->name;
    }
    // Selecting a voice is skipped when it is already active. After a failure the remembered name
    // is cleared, so the next call selects again rather than trusting what espeak was left with.
    if (wanted != state.currentVoice) {
        if (espeak_SetVoiceByName(wanted.c_str()) != EE_OK) {
            state.currentVoice.clear();
            error = fmt::format("espeak-ng has no voice '{}'", voice ? voice->name : wanted);
            return {};
        }
        state.currentVoice = wanted;
    }
    // Set on every call, since espeak keeps parameters between calls. With a normal rate of 175
    // words per minute, 2.0 gives 350, while 3.0 would give 525 and is held at the maximum of 450.
    espeak_SetParameter(espeakRATE, std::clamp(static_cast<int>(std::lround(espeakRATE_NORMAL * rate)),
                                               espeakRATE_MINIMUM, espeakRATE_MAXIMUM), 0);
    // A pitch of 1.0 maps to espeak's middle value 50, and 2.0 or more reaches the top, 100.
    espeak_SetParameter(espeakPITCH, std::clamp(static_cast<int>(std::lround(50.0f * pitch)), 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(static_cast<int>(std::lround(100.0f * volume)), 0, 200), 0);

    std::vector<std::int16_t> samples;
    state.output = &samples;
    state.cancel = cancel;
    // The size includes the terminating zero. Output is synchronous, so Collect has received all
    // the samples by the time this returns.
    const auto result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                     espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
    // `samples` and the caller's flag live only as long as this call, so the shared pointers are
    // cleared before any return.
    state.output = nullptr;
    state.cancel = nullptr;
    // Checked before the result code, so a cancelled call reports "cancelled" and discards partial
    // audio whatever espeak returned.
    if (cancel && cancel->load()) {
        error = "cancelled";
        return {};
    }
    if (result != EE_OK) {
        error = fmt::format("espeak-ng could not say it (error {})", static_cast<int>(result));
        return {};
    }
    TrimSilence(samples, state.sampleRate);
    if (samples.empty()) error = "nothing to say";
    return samples;
}

}  // namespace td
