#include "engine/tts/BrowserTextToSpeechEngine.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <utility>

#include "engine/core/Log.h"

namespace td {

namespace {

// The page's side. Utterances are kept until they end: Chrome drops the events of one that is
// collected early. Voices: some browsers list them only after "voiceschanged", headless ones
// never do, so the list is taken as it is after a while.
EM_JS(void, td_js_speech_reload, (), {
    var s = Module["tdSpeech"] || (Module["tdSpeech"] = {voices: null, done: [], pending: {}});
    s.voices = null;
    if (typeof speechSynthesis === "undefined") {
        s.voices = [];
        return;
    }
    var now = speechSynthesis.getVoices();
    if (now.length) {
        s.voices = now;
        return;
    }
    var take = function() {
        speechSynthesis.removeEventListener("voiceschanged", take);
        if (s.voices === null) s.voices = speechSynthesis.getVoices();
    };
    speechSynthesis.addEventListener("voiceschanged", take);
    setTimeout(take, 1500);
});

// -1 while the list is not ready; else the JSON's length, written into buffer when it fits.
EM_JS(int, td_js_speech_voices, (char* buffer, int size), {
    var s = Module["tdSpeech"];
    if (!s || s.voices === null) return -1;
    var json = JSON.stringify(s.voices.map(function(v) { return {name: v.name, lang: v.lang, preferred: v.default}; }));
    var length = lengthBytesUTF8(json);
    if (length < size) stringToUTF8(json, buffer, size);
    return length;
});

EM_JS(int, td_js_speech_speak, (int id, const char* text, const char* voiceName, float rate, float pitch,
                                float volume), {
    var s = Module["tdSpeech"];
    if (!s || !s.voices || typeof speechSynthesis === "undefined") return 0;
    var name = UTF8ToString(voiceName);
    var voice = s.voices.find(function(v) { return v.name === name; });
    if (!voice) return 0;
    var u = new SpeechSynthesisUtterance(UTF8ToString(text));
    u.voice = voice;
    u.lang = voice.lang;
    u.rate = rate;
    u.pitch = pitch;
    u.volume = volume;
    var finish = function(ok, message) {
        if (!s.pending[id]) return;
        delete s.pending[id];
        s.done.push({id: id, ok: ok, message: message});
        if (Module["tdWake"]) Module["tdWake"]();  // a still page hears of it now, not at its next wake
    };
    u.onend = function() { finish(true, ""); };
    u.onerror = function(e) { finish(false, "the browser's voice failed: " + (e.error || "unknown")); };
    s.pending[id] = u;
    speechSynthesis.speak(u);
    return 1;
});

// The next finished utterance: its id (negative when it failed, with the reason in buffer), or 0.
EM_JS(int, td_js_speech_next_done, (char* buffer, int size), {
    var s = Module["tdSpeech"];
    if (!s || !s.done.length) return 0;
    var d = s.done.shift();
    stringToUTF8(d.message, buffer, size);
    return d.ok ? d.id : -d.id;
});

EM_JS(void, td_js_speech_cancel, (), {
    var s = Module["tdSpeech"];
    if (!s || typeof speechSynthesis === "undefined") return;
    s.pending = {};
    speechSynthesis.cancel();
});

TtsVoice VoiceFrom(const nlohmann::json& entry) {
    TtsVoice voice;
    voice.name = entry.value("name", "");
    std::string lang = entry.value("lang", "");
    for (auto& c : lang)
        if (c == '_') c = '-';
    voice.culture = lang;
    voice.language = lang.substr(0, lang.find('-'));
    for (auto& c : voice.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return voice;
}

}  // namespace

BrowserTextToSpeechEngine::BrowserTextToSpeechEngine(std::function<std::string()> language)
    : _language(std::move(language)),
      _silence(AudioClip::FromPcm("browser speech", std::vector<std::int16_t>(441, 0), 1, 22050)) {}

BrowserTextToSpeechEngine::~BrowserTextToSpeechEngine() { td_js_speech_cancel(); }

void BrowserTextToSpeechEngine::ReloadVoices() {
    _reloading = true;
    td_js_speech_reload();
}

UtteranceId BrowserTextToSpeechEngine::Speak(const std::string& text, const std::optional<TtsVoice>& voice, float rate,
                                             float pitch, float volume) {
    const UtteranceId id = ++_lastId;
    const std::string language = _language ? _language() : std::string();
    if (!voice || voice->language != language) {
        Log::Info("Speech: the browser has no voice for '{}'; '{}' is not said", language, text);
        _refused.push_back({id, "no browser voice for the language"});
    } else if (!td_js_speech_speak(static_cast<int>(id), text.c_str(), voice->name.c_str(), rate, pitch, volume)) {
        Log::Warning("Speech: the browser's voice '{}' is gone; '{}' is not said", voice->name, text);
        _refused.push_back({id, "the browser's voice is gone"});
    }
    return id;
}

void BrowserTextToSpeechEngine::Update() {
    if (_reloading) {
        int length = td_js_speech_voices(nullptr, 0);
        if (length >= 0) {
            std::string json(static_cast<size_t>(length) + 1, '\0');
            td_js_speech_voices(json.data(), length + 1);
            json.resize(static_cast<size_t>(length));
            _voices.clear();
            auto list = nlohmann::json::parse(json, nullptr, false);
            std::vector<TtsVoice> others;
            if (list.is_array())
                for (const auto& entry : list)
                    if (entry.is_object())
                        (entry.value("preferred", false) ? _voices : others).push_back(VoiceFrom(entry));
            // The browser's default voice first, so FindVoice prefers it within its language.
            _voices.insert(_voices.end(), others.begin(), others.end());
            _reloading = false;
            Log::Info("Speech: the browser has {} voices", _voices.size());
            NotifyVoicesReady();
        }
    }
    // A listener may speak again; what it asks is reported at the next Update.
    auto refused = std::exchange(_refused, {});
    for (const auto& failure : refused) NotifyFailed(failure);
    char message[256];
    for (int done; (done = td_js_speech_next_done(message, sizeof message)) != 0;) {
        if (done > 0) NotifySynthesised({static_cast<UtteranceId>(done), _silence});
        else NotifyFailed({static_cast<UtteranceId>(-done), message});
    }
}

}  // namespace td
