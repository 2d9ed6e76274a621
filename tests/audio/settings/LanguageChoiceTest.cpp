/*
 * Checks which language a start ends up with and how a later choice is kept, by running
 * LanguageChoice over a Localization filled with four one-message catalogues. Each test adds the
 * languages before it builds the choice, then reads the outcome from the current language, the
 * preferences and the captured log. One test keeps its preferences in a temporary file so that a
 * second set of objects can play the next start; the others stay in memory.
 */
#include "audio/settings/LanguageChoice.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace td::testing {
namespace {

namespace fs = std::filesystem;

// Builds a catalogue with a single message, so Translate("hello") shows which language is current.
// The text is inserted unescaped and must not contain quotes or backslashes.
std::string Po(const char* hello) { return fmt::format("msgid \"hello\"\nmsgstr \"{}\"\n", hello); }

// English (the default), Russian, German and Brazilian Portuguese.
void AddLanguages(Localization& localization) {
    // The order counts: "en" comes first and is current until something else is selected, and
    // Options() is expected to list the languages in this order.
    localization.AddLanguage("en", "", Po("Hello"));
    localization.AddLanguage("ru", "", Po("Привет"));
    localization.AddLanguage("de", "", Po("Hallo"));
    localization.AddLanguage("pt", "", Po("Olá"));
}

TEST(LanguageChoiceTest, CommandLineThenKeptChoiceThenDeviceLanguage) {
    struct Case {
        const char* name;
        std::optional<std::string> kept;
        const char* commandLine;
        const char* expected;
        bool warns;
    };
    // The device is Russian in every case, so "ru" means that neither other source gave a usable
    // language. With "de" kept and "sv" on the command line, "sv" was never added, so one warning
    // is logged and "de" wins over "ru".
    const Case cases[] = {
        {"nothing kept: the device's", std::nullopt, "", "ru", false},
        {"a kept choice beats the device", "de", "", "de", false},
        {"the command line beats both", "de", "pt", "pt", false},
        {"a locale on the command line names its language", std::nullopt, "pt_BR", "pt", false},
        {"a kept language the game lost: the device's", "sv", "", "ru", true},
        {"an unknown command-line language: the kept one", "de", "sv", "de", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MemoryPreferences preferences;
        if (c.kept) preferences.SetString(LanguageChoice::Key, *c.kept);
        Localization localization;
        AddLanguages(localization);
        localization.SelectStartLanguage("ru_RU.UTF-8");
        LanguageChoice choice(preferences, localization);
        choice.Initialize(c.commandLine);
        EXPECT_EQ(localization.CurrentLanguage().Value(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1u : 0u);
        // With "de" kept and "pt" on the command line the store must still say "de", so the
        // command line counts for one run only.
        EXPECT_EQ(preferences.GetString(LanguageChoice::Key, "none"), c.kept.value_or("none"))
            << "starting never writes the choice";
    }
}

TEST(LanguageChoiceTest, AChoiceSwitchesAtOnceAndIsThereAtTheNextStart) {
    const fs::path file = fs::temp_directory_path() / fmt::format("td-language-{}.txt", ::getpid());
    // Process ids are reused, and a leftover file would hand this run a kept language.
    fs::remove(file);
    {
        FilePreferences preferences(file.string());
        Localization localization;
        AddLanguages(localization);
        LanguageChoice choice(preferences, localization);
        choice.Initialize();
        std::vector<std::string> seen;
        // Subscribing reports the current value at once, which is why "en" is seen before "de".
        auto watch = choice.Current().Subscribe([&](const std::string& code) { seen.push_back(code); });
        choice.Choose("de");
        EXPECT_EQ(seen, (std::vector<std::string>{"en", "de"}));
        EXPECT_EQ(localization.Translate("hello"), "Hallo");
        EXPECT_FALSE(preferences.IsDirty()) << "written at once, not at the end of the run";
    }
    FilePreferences again(file.string());
    Localization localization;
    AddLanguages(localization);
    localization.SelectStartLanguage("ru_RU.UTF-8");
    LanguageChoice(again, localization).Initialize();
    EXPECT_EQ(localization.CurrentLanguage().Value(), "de");
    fs::remove(file);
}

TEST(LanguageChoiceTest, AnUnknownLanguageChangesNothing) {
    LogCapture log;
    MemoryPreferences preferences;
    Localization localization;
    AddLanguages(localization);
    LanguageChoice choice(preferences, localization);
    // Initialize was not called, so this covers Choose alone: a code that was never added must
    // neither switch the language nor reach the preferences.
    choice.Choose("sv");
    EXPECT_EQ(localization.CurrentLanguage().Value(), "en");
    EXPECT_FALSE(preferences.HasKey(LanguageChoice::Key));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(LanguageChoiceTest, OffersEveryLanguageByItsOwnName) {
    MemoryPreferences preferences;
    Localization localization;
    AddLanguages(localization);
    std::vector<std::string> names;
    for (const auto& option : LanguageChoice(preferences, localization).Options()) names.push_back(option.code + " " + option.name);
    EXPECT_EQ(names, (std::vector<std::string>{"en English", "ru Русский", "de Deutsch", "pt Português"}));
}

}  // namespace
}  // namespace td::testing
