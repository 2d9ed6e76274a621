/*
 * Checks how the switches for music, effects and speech tie stored preferences to the mixer's
 * levels in decibels. Construction sets the on levels, Initialize then applies what is stored, and
 * from there each change moves its level and is saved at once. Dispose writes all three switches a
 * last time and stops following them. A game can also quiet the music through a switch of its own,
 * which reaches the mixer but not the store. A recording store stands in where the order of writes
 * matters.
 */
#include "audio/settings/AudioSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

namespace td {
namespace {

using Lines = std::vector<std::string>;

// Starts from a number no test expects, so a parameter the mixer does not know cannot pass for a
// real level.
float Level(const AudioMixer& mixer, const char* parameter) {
    float decibels = 1234;
    EXPECT_TRUE(mixer.GetFloat(parameter, decibels)) << parameter;
    return decibels;
}

// The mixer's three switchable levels: music, effects, speech.
struct Levels {
    // The order here is music, effects, speech, while the settings take their groups as Master,
    // Sfx, Music, Speech; mind it when writing a braced list. Exact comparison of floats works
    // because the levels are set, not computed.
    float music, sfx, speech;
    bool operator==(const Levels&) const = default;
};
Levels LevelsOf(const AudioMixer& mixer) {
    return {Level(mixer, "musicVolume"), Level(mixer, "sfxVolume"), Level(mixer, "speechVolume")};
}
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Levels. Without
// it a failure would print raw bytes.
void PrintTo(const Levels& l, std::ostream* os) {
    *os << "music " << l.music << ", sfx " << l.sfx << ", speech " << l.speech;
}

constexpr float Off = SilenceDecibels;
// Music at -11 dB, effects at -21 and speech at 5: the levels the mixer has while every switch is
// on.
constexpr Levels AllOn{-11, -21, 5};

// Records writes and saves, in order, on top of a memory store.
class RecordingPreferences final : public IPreferences {
public:
    // Reads go straight to the store and leave no trace in the record.
    bool HasKey(std::string_view key) const override { return _store.HasKey(key); }
    int GetInt(std::string_view key, int defaultValue) const override { return _store.GetInt(key, defaultValue); }
    void SetInt(std::string_view key, int value) override {
        writes.push_back(fmt::format("{}={}", key, value));
        _store.SetInt(key, value);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        return _store.GetString(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override {
        // Text is recorded in quotes and numbers without, so a switch stored as the wrong type
        // would not match the expected lines.
        writes.push_back(fmt::format("{}='{}'", key, value));
        _store.SetString(key, value);
    }
    void DeleteKey(std::string_view key) override { _store.DeleteKey(key); }
    // Only noted: the memory store has nothing to flush, and the tests care when saves happen and
    // how many there are.
    void Save() override { writes.push_back("save"); }

    Lines writes;

private:
    MemoryPreferences _store;
};

TEST(AudioSettingsTest, ConstructionSetsTheOnLevelsAndLeavesTheMasterAlone) {
    MemoryPreferences preferences;
    AudioMixer mixer;
    // Set before the settings exist, to a value that would show if construction touched it.
    mixer.SetFloat("masterVolume", -4);
    AudioSettings settings(preferences, mixer);
    EXPECT_EQ(LevelsOf(mixer), AllOn);
    EXPECT_FLOAT_EQ(Level(mixer, "masterVolume"), -4);
    EXPECT_TRUE(settings.MusicOn.Value() && settings.SfxOn.Value() && settings.SpeechOn.Value());
}

TEST(AudioSettingsTest, GroupsHandedInOutOfOrderAreAProgrammerError) {
    MemoryPreferences preferences;
    AudioMixer mixer;
    // Music and Sfx are swapped here. The statement runs in a child process that has to die, and
    // the last argument is matched against what it prints to its error output.
    EXPECT_DEATH(AudioSettings(preferences, {mixer, AudioMixerType::Master}, {mixer, AudioMixerType::Music},
                               {mixer, AudioMixerType::Sfx}, {mixer, AudioMixerType::Speech}),
                 "Master, Sfx, Music, Speech");
}

TEST(AudioSettingsTest, InitializeReadsTheStoredSwitchesAndLevelsTheGroups) {
    using Stored = std::optional<std::variant<int, std::string>>;
    // An empty Stored leaves the key out of the store, as on a first run; otherwise the value is
    // written as a number or as text, whichever it holds.
    struct Case {
        const char* name;
        Stored music, sfx, speech;
        Levels levels;
        size_t warnings;
    };
    // Only a stored number 0 turns a switch off. Any number but 0 and 1, and any text, even an
    // empty one, counts as on and costs one warning: 7, -1 and 1 give two warnings and all three
    // levels on.
    const Case cases[] = {
        {"first run", std::nullopt, std::nullopt, std::nullopt, AllOn, 0},
        {"music off", 0, 1, 1, {Off, -21, 5}, 0},
        {"effects off", 1, 0, 1, {-11, Off, 5}, 0},
        {"speech off", std::nullopt, std::nullopt, 0, {-11, -21, Off}, 0},
        {"all off", 0, 0, 0, {Off, Off, Off}, 0},
        {"any other number is on", 7, -1, 1, AllOn, 2},
        {"text is on", std::string("off"), std::string(""), 0, {-11, -21, Off}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences preferences;
        auto store = [&](std::string_view key, const Stored& value) {
            if (!value) return;
            if (auto* i = std::get_if<int>(&*value)) preferences.SetInt(key, *i);
            else preferences.SetString(key, std::get<std::string>(*value));
        };
        store("settings.musicEnabled", c.music);
        store("settings.sfxEnabled", c.sfx);
        store("settings.speechEnabled", c.speech);
        AudioMixer mixer;
        AudioSettings settings(preferences, mixer);
        // Begun after construction, so only the warnings of Initialize are counted.
        LogCapture log;
        settings.Initialize();
        EXPECT_EQ(LevelsOf(mixer), c.levels);
        // The expected switch follows from the expected level: {Off, -21, 5} means music off,
        // effects and speech on.
        EXPECT_EQ(settings.MusicOn.Value(), c.levels.music != Off);
        EXPECT_EQ(settings.SfxOn.Value(), c.levels.sfx != Off);
        EXPECT_EQ(settings.SpeechOn.Value(), c.levels.speech != Off);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    }
}

TEST(AudioSettingsTest, ASwitchLevelsItsGroupAndIsStoredAtOnce) {
    struct Case {
        const char* name;
        // A pointer to the member, so one loop body can drive all three switches.
        ObservableValue<bool> AudioSettings::*on;
        const char* parameter;
        float onLevel;
        const char* key;
    };
    const Case cases[] = {
        {"music", &AudioSettings::MusicOn, "musicVolume", -11, "settings.musicEnabled"},
        {"effects", &AudioSettings::SfxOn, "sfxVolume", -21, "settings.sfxEnabled"},
        {"speech", &AudioSettings::SpeechOn, "speechVolume", 5, "settings.speechEnabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences preferences;
        AudioMixer mixer;
        AudioSettings settings(preferences, mixer);
        settings.Initialize();
        EXPECT_FALSE(preferences.HasKey(c.key)) << "loading is no change";
        (settings.*c.on).Set(false);
        EXPECT_FLOAT_EQ(Level(mixer, c.parameter), Off);
        // With -1 as the default, a stored 0 can be told from a key that was never written.
        EXPECT_EQ(preferences.GetInt(c.key, -1), 0) << "kept only at the teardown";
        (settings.*c.on).Set(true);
        EXPECT_FLOAT_EQ(Level(mixer, c.parameter), c.onLevel);
        EXPECT_EQ(preferences.GetInt(c.key, -1), 1);
        (settings.*c.on).Set(false);
        settings.Dispose();
        EXPECT_EQ(preferences.GetInt(c.key, -1), 0);
        // Released at disposal: the mixer no longer follows.
        (settings.*c.on).Set(true);
        EXPECT_FLOAT_EQ(Level(mixer, c.parameter), Off);
    }
}

// Switches loaded from a recording store.
struct Recorded {
    // The members are built before this body runs, though they are declared below it. The settings
    // come last among them because they use the other two.
    Recorded() { settings.Initialize(); }
    RecordingPreferences preferences;
    AudioMixer mixer;
    AudioSettings settings{preferences, mixer};
};

TEST(AudioSettingsTest, EachChangeIsSavedAndDisposeWritesEffectsSpeechMusicThenSavesOnce) {
    Recorded rig;
    // The names bind to the members of Recorded in the order of their declaration and refer to
    // them without copying. Another member there would need another name here.
    auto& [preferences, mixer, settings] = rig;
    settings.SpeechOn = false;
    settings.Dispose();
    // A second disposal must add nothing to the record.
    settings.Dispose();
    settings.MusicOn = false;  // after the teardown nothing is written
    // The first two entries come from the change itself, the other four from the first Dispose,
    // which writes the unchanged switches too and saves once for all three.
    EXPECT_EQ(preferences.writes, (Lines{"settings.speechEnabled=0", "save", "settings.sfxEnabled=1",
                                         "settings.speechEnabled=0", "settings.musicEnabled=1", "save"}));
}

// A game that quiets the music (pop-it) does so for itself; the parent's choice is what is kept.
TEST(AudioSettingsTest, AGamesQuietSilencesTheMusicButIsNeverStored) {
    Recorded rig;
    auto& [preferences, mixer, settings] = rig;
    settings.GameMusicOn = false;
    EXPECT_EQ(LevelsOf(mixer), (Levels{Off, -21, 5}));
    EXPECT_TRUE(preferences.writes.empty());
    // Music sounds only while both switches are on: with the parent's off and the game's back on,
    // the level stays Off.
    settings.MusicOn = false;
    settings.GameMusicOn = true;
    EXPECT_EQ(LevelsOf(mixer), (Levels{Off, -21, 5})) << "the parent's off holds";
    settings.MusicOn = true;
    settings.GameMusicOn = false;
    settings.Dispose();  // closed while the game is quiet
    // At the disposal the mixer's music level was Off, yet 1 is stored: what is written is the
    // parent's switch, not what could be heard.
    EXPECT_EQ(preferences.GetInt("settings.musicEnabled", -1), 1);
}

TEST(AudioSettingsTest, TheNextRunStartsWithTheLastSwitchesEvenAfterAKill) {
    // Outlives the three runs below and plays the part of the storage they share; each run has a
    // mixer of its own, so levels carry over only through the store.
    MemoryPreferences preferences;
    {
        AudioMixer mixer;
        AudioSettings settings(preferences, mixer);
        settings.Initialize();
        settings.MusicOn = false;
        settings.Dispose();
    }
    {
        AudioMixer mixer;
        AudioSettings settings(preferences, mixer);
        settings.Initialize();
        EXPECT_EQ(LevelsOf(mixer), (Levels{Off, -21, 5}));
        settings.MusicOn = true;
        settings.SfxOn = false;
        // Killed: no Dispose.
    }
    AudioMixer mixer;
    AudioSettings settings(preferences, mixer);
    settings.Initialize();
    // Both changes of the second run are here, music on again and effects off, so saving does not
    // depend on Dispose.
    EXPECT_EQ(LevelsOf(mixer), (Levels{-11, Off, 5}));
}

}  // namespace
}  // namespace td
