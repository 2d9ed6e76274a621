/*
 * Runs the speech service on a hand-driven clock and checks what reaches the mixer, the log and
 * its subscribers. The fixture wires a scripted engine, a clip bank on disk, a mixer and a null
 * backend to that clock and builds the service last. Text enters through Speak or SpeakObservable,
 * turns into a bank clip or an engine request, and is heard again as a sample level. Time stands
 * still between calls, so a test first lets one frame pass for the voices, then ticks or advances
 * until clips end and engine answers arrive.
 */
#include "audio/speech/TtsSpeechService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"
#include "tests/audio/speech/FakeTextToSpeechEngine.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing::FakeTextToSpeechEngine;

constexpr double Frame = 1.0 / 60;
const TtsVoice English{"English (Great Britain)", "en", "en-GB"};
const TtsVoice French{"French (France)", "fr", "fr-FR"};

// Mono PCM at one level, easy to find again in the mix.
std::shared_ptr<AudioClip> Level(float level, double seconds) {
    // One second gives 22050 frames and half a second 11025. A level of 0.25 becomes 8191 after
    // truncation, slightly under a quarter of full scale, so tests compare levels within 1e-3.
    const auto frames = static_cast<std::size_t>(seconds * 22050);
    return AudioClip::FromPcm("level", std::vector<std::int16_t>(frames, static_cast<std::int16_t>(level * 32767)),
                              1, 22050);
}

// Strings go in unescaped, so a quote or backslash in an entry would break the catalogue text.
std::string Po(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::string text;
    for (auto& [id, str] : entries) text += fmt::format("msgid \"{}\"\nmsgstr \"{}\"\n\n", id, str);
    return text;
}

// English and French clips on disk ("Cow" 1 s at 0.25, "Vache" 0.5 s at 0.5); a fake engine with an
// English and a French voice; a mixer whose null backend plays one frame of audio per Tick.
class TtsSpeechServiceTest : public ::testing::Test {
protected:
    // The process id and test name keep test programs running side by side out of each other's
    // folders. It is static because it runs while the members are still being initialised.
    static fs::path MakeRoot() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return fs::temp_directory_path() / fmt::format("td-speech-{}-{}", ::getpid(), test->name());
    }

    TtsSpeechServiceTest() {
        fs::create_directories(root / "en");
        fs::create_directories(root / "fr");
        // The temporary stream closes at the end of the statement, so the index is complete on
        // disk before the service is built. "Broken" is listed on purpose although LoadFake has no
        // audio for it.
        std::ofstream(root / "en" / "index.json") << R"({"Cow": "cow.ogg", "Broken": "broken.ogg"})";
        std::ofstream(root / "fr" / "index.json") << R"({"Vache": "vache.ogg"})";
        localization.AddLanguage("en", "English", Po({{"speech_cow", "Cow"}}));
        localization.AddLanguage("fr", "Français", Po({{"speech_cow", "Vache"}}));
        // German has texts but neither a clip folder nor an installed voice, which makes it the
        // language for the fallback cases.
        localization.AddLanguage("de", "Deutsch", Po({{"speech_cow", "Kuh"}}));
        engine->installed = {English, French};
        backend.Start(mixer);
        // Registered before the service's, so an utterance that ends reaches it in the same frame.
        audioFrame = clock.OnFrame([this](double dt) {
            backend.Update(dt);
            mixer.Update();
        });
        service.emplace(clock, engine, localization, mixer, &bank);
    }
    // The service goes while everything it was given still exists, and before the clip folder is
    // deleted.
    ~TtsSpeechServiceTest() override {
        service.reset();
        fs::remove_all(root);
    }

    // Nothing is read from disk: the file name alone picks the clip, and null plays the part of a
    // file that does not decode. Each request is recorded first, so a test can tell whether the
    // bank asked at all.
    std::shared_ptr<AudioClip> LoadFake(const std::string& path) {
        const auto name = fs::path(path).filename().string();
        loaded.push_back(name);
        if (name == "cow.ogg") return Level(0.25f, 1.0);
        if (name == "vache.ogg") return Level(0.5f, 0.5);
        return nullptr;
    }

    // What a subscriber saw, in order: the texts, then "completed".
    Subscription Watch(const Observable<std::string>& stream) {
        // All watchers in a test append to the same list, so a test that watches twice clears it
        // in between.
        return stream.Subscribe([this](const std::string& text) { events.push_back(text); },
                                [this](std::exception_ptr) { events.push_back("error"); },
                                [this] { events.push_back("completed"); });
    }

    // The first sample of a buffer mixed now (the mix is constant while one level plays).
    float MixedLevel() {
        // Two interleaved channels of 64 frames need 128 floats.
        std::vector<float> out(2 * 64);
        mixer.MixFloat(out.data(), 64);
        return out[0];
    }

    // One frame is enough for the service to start, receive the engine's voices and choose one.
    void Ready() { clock.Tick(Frame); }

    LogCapture log;
    fs::path root = MakeRoot();
    std::vector<std::string> loaded;
    // Root and the list of loads are declared above the bank because members are initialised in
    // that order and the bank is given both, one directly and one through the callback.
    ClipBank bank{root, [this](const std::string& path) { return LoadFake(path); }};
    FrameScheduler clock;
    Localization localization;
    std::shared_ptr<FakeTextToSpeechEngine> engine = std::make_shared<FakeTextToSpeechEngine>();
    AudioMixer mixer;
    NullAudioBackend backend;
    Subscription audioFrame;
    // Optional so that a test can destroy the service and build another over the same clock and
    // mixer. Declared after everything it is given, it is also destroyed before them.
    std::optional<TtsSpeechService> service;
    std::vector<std::string> events;
};

TEST_F(TtsSpeechServiceTest, StartsOnTheNextFrameAndTakesTheVoiceOfTheLanguage) {
    EXPECT_EQ(engine->reloads, 0) << "started inside the constructor";
    EXPECT_TRUE(log.Lines().empty());
    Ready();
    EXPECT_EQ(engine->reloads, 1);
    EXPECT_EQ(log.Lines(), (Lines{"Speech: added voice = 'English (Great Britain) [en-GB]'",
                                  "Speech: added voice = 'French (France) [fr-FR]'",
                                  "Speech: get voice for culture = 'en'",
                                  "Speech: current voice = 'English (Great Britain) [en-GB]'"}));
    EXPECT_EQ(service->Voices(), (std::vector<TtsVoice>{English, French}));
    EXPECT_EQ(service->CurrentVoice(), English);
}

TEST_F(TtsSpeechServiceTest, TheVoiceIsTheLanguagesOrElseEnglishs) {
    // Its code begins with "fr" and it is listed ahead of English, so a prefix comparison would
    // pick it for French.
    const TtsVoice frisian{"Frisian", "frr", "frr"};
    struct Case {
        const char* language;
        std::vector<TtsVoice> installed;
        std::optional<TtsVoice> expected;
    } cases[] = {
        {"fr", {English, French}, French},
        {"fr", {frisian, English}, English},  // exact: "frr" is no French voice
        {"de", {English, French}, English},
        {"de", {French}, std::nullopt},
        {"en", {French, English}, English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The old service goes before the engine and language change, so it cannot react to
        // either. The log is cleared after the new one is built, leaving just the lines of its
        // first frame.
        service.reset();
        engine = std::make_shared<FakeTextToSpeechEngine>();
        engine->installed = c.installed;
        localization.SetCurrentLanguage(c.language);
        service.emplace(clock, engine, localization, mixer, &bank);
        log.Clear();
        Ready();
        EXPECT_EQ(service->CurrentVoice(), c.expected);
        EXPECT_TRUE(log.Contains(fmt::format("Speech: get voice for culture = '{}'", c.language)));
        // With no suitable voice the line is still logged, with an empty name.
        EXPECT_TRUE(log.Contains(fmt::format("Speech: current voice = '{}'", c.expected ? ToString(*c.expected) : "")));
    }
}

TEST_F(TtsSpeechServiceTest, ALanguageChangeTakesTheVoiceAgainOnceVoicesAreReady) {
    localization.SetCurrentLanguage("fr");  // before the voices: nothing to choose from yet
    EXPECT_FALSE(service->CurrentVoice().has_value());
    Ready();
    // The choice at start uses the language current at that moment, so the earlier change to
    // French is not lost.
    EXPECT_EQ(service->CurrentVoice(), French);
    log.Clear();
    localization.SetCurrentLanguage("de");
    // Once voices are known the change takes effect at once, without a tick, and the exact log
    // below shows that no voices were added again.
    EXPECT_EQ(service->CurrentVoice(), English);
    EXPECT_EQ(log.Lines(), (Lines{"Speech: get voice for culture = 'de'",
                                  "Speech: current voice = 'English (Great Britain) [en-GB]'"}));
}

TEST_F(TtsSpeechServiceTest, EachVoicesReadyAddsTheVoicesAgainAndChoosesAgain) {
    Ready();
    engine->installed = {French};
    localization.SetCurrentLanguage("de");
    engine->ReloadVoices();
    clock.Tick(Frame);
    // The list grows instead of being replaced: two voices from the start plus the one just
    // reported make three, with French twice. The choice still follows what the engine has now, so
    // English is not taken from the old entries.
    EXPECT_EQ(service->Voices(), (std::vector<TtsVoice>{English, French, French}));
    EXPECT_FALSE(service->CurrentVoice().has_value()) << "the engine no longer has English";
}

TEST_F(TtsSpeechServiceTest, LiveSpeechUsesTheVoiceOnceReadyAndTheNormalRatePitchAndVolume) {
    // No clip has this text, so the request goes straight to the engine even though the first
    // frame has not passed.
    service->Speak("Horse");
    Ready();
    service->Speak("Pig");
    ASSERT_EQ(engine->requests.size(), 2u);
    EXPECT_FALSE(engine->requests[0].voice.has_value()) << "before the voices the engine's default speaks";
    EXPECT_EQ(engine->requests[1].voice, English);
    for (const auto& request : engine->requests) {
        SCOPED_TRACE(request.text);
        EXPECT_EQ(request.rate, 1.0f);
        EXPECT_EQ(request.pitch, 1.0f);
        EXPECT_EQ(request.volume, 1.0f);
    }
}

TEST_F(TtsSpeechServiceTest, ABankClipOfTheExactTextInTheCurrentLanguagePlaysElseTheEngineSpeaks) {
    Ready();
    struct Case {
        const char* language;
        const char* text;
        std::optional<float> clipLevel;  // none: synthesised live
    } cases[] = {
        {"en", "Cow", 0.25f}, {"fr", "Vache", 0.5f}, {"en", "Horse", std::nullopt},
        {"fr", "Cow", std::nullopt},  // an English clip is not French
        {"en", "cow", std::nullopt}, {"de", "Cow", std::nullopt},
        {"en", "Broken", std::nullopt},  // listed, but it does not decode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} '{}'", c.language, c.text));
        localization.SetCurrentLanguage(c.language);
        // Counting requests before and after tells the two routes apart: a clip leaves the count
        // alone, live speech adds exactly one.
        const auto asked = engine->requests.size();
        service->Speak(c.text);
        if (c.clipLevel) {
            EXPECT_EQ(engine->requests.size(), asked);
            EXPECT_TRUE(service->Output().IsPlaying());
            EXPECT_NEAR(MixedLevel(), *c.clipLevel, 1e-3f);
        } else {
            ASSERT_EQ(engine->requests.size(), asked + 1);
            EXPECT_EQ(engine->requests.back().text, c.text);
            EXPECT_FALSE(service->Output().IsPlaying()) << "played before the engine answered";
        }
        // Two seconds outlast both clips. Rebuilding the service then drops any live utterance
        // still waiting, which would otherwise hold back the next row's clip.
        clock.Advance(2.0);  // let it end (the engine never answers for live ones: they stay queued)
        service.reset();
        service.emplace(clock, engine, localization, mixer, &bank);
        Ready();
    }
    EXPECT_TRUE(log.ContainsSubstring("'broken.ogg' for 'Broken' does not decode"));
}

TEST_F(TtsSpeechServiceTest, LivePcmPlaysWhenTheEngineHandsItOver) {
    Ready();
    service->Speak("Horse");
    // Finish only hands the answer to the fake; it reaches the service on the next tick. The level
    // 0.125 differs from both bank clips, so the mix shows which one is playing.
    engine->Finish(engine->LastId(), Level(0.125f, 0.5));
    EXPECT_FALSE(service->Output().IsPlaying());
    clock.Tick(Frame);
    EXPECT_TRUE(service->Output().IsPlaying());
    EXPECT_NEAR(MixedLevel(), 0.125f, 1e-3f);
}

// Ends are not matched to texts: the wait ends at the next end of any utterance, even one asked before.
TEST_F(TtsSpeechServiceTest, SpeakObservableEndsAtTheNextEndEvenOfAnEarlierUtterance) {
    Ready();
    service->Speak("Cow");  // 1 s clip
    clock.Advance(0.5);
    auto watch = Watch(service->SpeakObservable("Horse"));
    engine->Finish(engine->LastId(), Level(0.125f, 1.0));
    // The cow clip started at 0 and lasts 1 s. This reaches 0.9 s, still inside it, and the next
    // step reaches 1.1 s, just past its end.
    clock.Advance(0.4);
    EXPECT_TRUE(events.empty());
    clock.Advance(0.2);
    EXPECT_EQ(events, (Lines{"Horse", "completed"})) << "not ended by the cow clip's end";
    EXPECT_NEAR(MixedLevel(), 0.125f, 1e-3f) << "Horse waited its turn and plays now";
}

TEST_F(TtsSpeechServiceTest, SpeakObservableEndsOnAnyUtterancesFailureWithTheTextItWasGiven) {
    Ready();
    service->Speak("Horse");
    const auto horse = engine->LastId();
    auto watch = Watch(service->SpeakObservable("Pig"));
    // Horse fails while Pig is being waited for, which ends Pig's wait. The subscriber gets the
    // text it asked for, not the one that failed.
    engine->Fail(horse);
    clock.Tick(Frame);
    EXPECT_EQ(events, (Lines{"Pig", "completed"}));
    EXPECT_TRUE(log.ContainsSubstring("Speech: could not say 'Horse'"));
    const auto pig = engine->LastId();
    // Pig's own failure comes after its stream has completed and must add nothing.
    engine->Fail(pig);
    clock.Tick(Frame);
    EXPECT_EQ(events.size(), 2u) << "ended twice";
}

TEST_F(TtsSpeechServiceTest, SpeakObservableSpeaksOnSubscriptionAndNeverEndsInsideIt) {
    Ready();
    auto stream = service->SpeakObservable("Cow");
    // Building the stream is not enough to load or say anything, however long it is left alone.
    clock.Advance(2.0);
    EXPECT_TRUE(loaded.empty()) << "spoke before anyone subscribed";
    auto watch = Watch(stream);
    EXPECT_TRUE(service->Output().IsPlaying());
    EXPECT_TRUE(events.empty());
    clock.Advance(1.1);
    EXPECT_EQ(events, (Lines{"Cow", "completed"}));
}

TEST_F(TtsSpeechServiceTest, AnEndBeforeTheSubscriptionDoesNotCount) {
    Ready();
    service->Speak("Cow");
    clock.Advance(1.1);  // the cow clip has ended
    auto watch = Watch(service->SpeakObservable("Horse"));
    // Horse is still waiting for the engine, so no utterance ends in this second. Had the earlier
    // cow end counted, the stream would already be complete.
    clock.Advance(1.0);
    EXPECT_TRUE(events.empty());
    engine->Finish(engine->LastId(), Level(0.125f, 0.2));
    clock.Advance(0.5);
    EXPECT_EQ(events, (Lines{"Horse", "completed"}));
}

TEST_F(TtsSpeechServiceTest, EachOutputSaysItsUtterancesInTheOrderAsked) {
    Ready();
    service->Speak("Horse");  // live, not rendered yet
    service->Speak("Cow");    // a clip, ready at once, but second
    EXPECT_FALSE(service->Output().IsPlaying()) << "the clip jumped the queue";
    engine->Finish(engine->LastId(), Level(0.125f, 0.5));
    clock.Tick(Frame);
    EXPECT_NEAR(MixedLevel(), 0.125f, 1e-3f);
    // Horse lasts 0.5 s, so after 0.6 s the queued cow clip is the one heard.
    clock.Advance(0.6);
    EXPECT_NEAR(MixedLevel(), 0.25f, 1e-3f);
}

TEST_F(TtsSpeechServiceTest, SpeechPlaysOnTheSpeechGroupSoItsSwitchSilencesIt) {
    Ready();
    AudioSource callers(mixer, AudioMixerGroup::Speech);
    struct Case {
        const char* name;
        // Null makes the service speak through its own output.
        AudioSource* source;
    } cases[] = {{"own output", nullptr}, {"caller's source", &callers}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Group volumes are in decibels, so 0 leaves the level unchanged and does not mute it.
        mixer.SetGroupVolume(AudioMixerGroup::Speech, 0.0f);
        service->Speak("Cow", c.source);
        EXPECT_NEAR(MixedLevel(), 0.25f, 1e-3f);
        mixer.SetGroupVolume(AudioMixerGroup::Sfx, SilenceDecibels);
        mixer.SetGroupVolume(AudioMixerGroup::Music, SilenceDecibels);
        EXPECT_NEAR(MixedLevel(), 0.25f, 1e-3f) << "the other switches reached speech";
        mixer.SetGroupVolume(AudioMixerGroup::Sfx, 0.0f);
        mixer.SetGroupVolume(AudioMixerGroup::Music, 0.0f);
        mixer.SetGroupVolume(AudioMixerGroup::Speech, SilenceDecibels);
        EXPECT_EQ(MixedLevel(), 0.0f);
        // The 1 s clip must end here, or it would add to the level measured in the next row.
        clock.Advance(1.1);
    }
}

TEST_F(TtsSpeechServiceTest, ACallersSourceSpeaksInsteadOfTheOwnOutput) {
    Ready();
    AudioSource callers(mixer, AudioMixerGroup::Speech);
    service->Speak("Cow", &callers);
    EXPECT_TRUE(callers.IsPlaying());
    EXPECT_FALSE(service->Output().IsPlaying());
    // The language is English, so "Vache" finds no clip and waits for an engine answer that never
    // comes. Only the end of the cow clip on the caller's source can complete this stream.
    auto watch = Watch(service->SpeakObservable("Vache"));
    clock.Advance(1.1);
    EXPECT_EQ(events, (Lines{"Vache", "completed"})) << "the caller's utterance counts as an end too";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(TtsSpeechServiceTest, ADestroyedSourceEndsItsUtterancesWithoutBeingTouched) {
    Ready();
    auto callers = std::make_unique<AudioSource>(mixer, AudioMixerGroup::Speech);
    service->Speak("Horse", callers.get());
    const auto horse = engine->LastId();
    auto watch = Watch(service->SpeakObservable("Pig"));
    callers.reset();
    // If utterances were matched to sources by address alone, a new source at a reused address
    // would inherit the dead one's queue.
    auto next = std::make_unique<AudioSource>(mixer, AudioMixerGroup::Speech);  // often at the old address
    service->Speak("Cow", next.get());
    EXPECT_TRUE(next->IsPlaying()) << "queued behind the dead source's utterance";
    engine->Finish(horse, Level(0.125f, 0.5));  // arrives after its source is gone
    clock.Tick(Frame);
    EXPECT_EQ(events, (Lines{"Pig", "completed"}));
    // The single voice is the cow clip. The late horse audio has no source left and must not move
    // to another output.
    EXPECT_EQ(mixer.VoiceCount(), 1u) << "the horse played somewhere";
    EXPECT_NEAR(MixedLevel(), 0.25f, 1e-3f);
}

TEST_F(TtsSpeechServiceTest, ASourceOutsideTheSpeechGroupIsReported) {
    Ready();
    AudioSource effects(mixer, AudioMixerGroup::Sfx);
    service->Speak("Cow", &effects);
    service->Speak("Cow", &effects);
    // Two uses of the same source give one warning, and the speech is played all the same.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(effects.IsPlaying());
}

TEST_F(TtsSpeechServiceTest, AfterDisposeNothingIsSaidAndWaitsEnd) {
    Ready();
    service->Speak("Horse");
    auto watch = Watch(service->SpeakObservable("Pig"));
    // Pending waits are completed inside Dispose itself, with no tick needed.
    service->Dispose();
    EXPECT_EQ(events, (Lines{"Pig", "completed"}));
    const auto asked = engine->requests.size();
    service->Speak("Cow");
    EXPECT_EQ(engine->requests.size(), asked);
    EXPECT_FALSE(service->Output().IsPlaying());
    EXPECT_TRUE(log.ContainsSubstring("closed speech service"));

    events.clear();
    auto late = Watch(service->SpeakObservable("Duck"));
    // Even on a closed service the stream does not end inside Subscribe; it completes on the next
    // frame.
    EXPECT_TRUE(events.empty());
    clock.Tick(Frame);
    EXPECT_EQ(events, (Lines{"Duck", "completed"}));

    engine->installed = {French};
    engine->ReloadVoices();
    // The engine is updated directly so that its new voices are announced. The two voices from the
    // start stay listed, and a third would mean the service still heard it.
    engine->Update();
    EXPECT_EQ(service->Voices().size(), 2u) << "still listening to the engine";
}

}  // namespace
}  // namespace td
