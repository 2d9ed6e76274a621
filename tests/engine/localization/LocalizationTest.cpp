/*
 * Exercises localization from start to end: languages are added from PO text or from a folder, one
 * of them is current, and a term is looked up there, then in the default language, and at last
 * stands for itself. Many tests share a fixture with three small languages, built anew for each
 * test. Where warnings are counted, a LogCapture is created before the calls that cause them.
 * Further tests cover locale names, labels that follow the current language, and PO files written
 * to a temporary folder.
 */
#include "engine/localization/Localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/localization/LocalizedText.h"

namespace td {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// Each pair becomes a msgid line, a msgstr line and a blank line. The strings go in unescaped, so
// a quote or backslash in an argument would change the PO syntax. No header is written; tests that
// need a Language line put one in front.
std::string Po(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::string text;
    for (auto& [id, str] : entries) text += fmt::format("msgid \"{}\"\nmsgstr \"{}\"\n\n", id, str);
    return text;
}

// Counts lines, not occurrences: the comparison adds 0 or 1, so a line that holds the part twice
// still counts once.
size_t CountContaining(const LogCapture& log, std::string_view part) {
    size_t count = 0;
    for (auto& line : log.Lines()) count += line.find(part) != std::string::npos;
    return count;
}

// English is the default; Russian lacks "pear"; nobody has "plum".
class LocalizationFixture : public testing::Test {
protected:
    // The order matters: the first language added becomes both default and current, so the
    // fallback tests need English in front.
    LocalizationFixture() {
        loc.AddLanguage("en", "English", Po({{"apple", "Apple"}, {"pear", "Pear"}}));
        loc.AddLanguage("ru", "Русский", Po({{"apple", "Яблоко"}}));
        loc.AddLanguage("de", "Deutsch", Po({{"apple", "Apfel"}}));
    }
    Localization loc;
};

TEST_F(LocalizationFixture, FirstAddedLanguageIsDefaultAndCurrent) {
    EXPECT_THAT(loc.EnabledLanguages(), ElementsAre("en", "ru", "de"));
    EXPECT_EQ(loc.DefaultLanguage(), "en");
    EXPECT_EQ(loc.CurrentLanguage().Value(), "en");
    EXPECT_EQ(loc.CurrentLanguageName(), "English");
}

TEST_F(LocalizationFixture, TranslationFallsBackToTheDefaultThenToTheTerm) {
    LogCapture log;
    loc.SetCurrentLanguage("ru");

    EXPECT_EQ(loc.Translate("apple"), "Яблоко");
    EXPECT_EQ(loc.Translate("pear"), "Pear");
    EXPECT_EQ(loc.Translate("plum"), "plum");
    // The default language counts here too: Russian has no "pear", yet the answer is true.
    EXPECT_TRUE(loc.HasTranslation("pear"));
    EXPECT_FALSE(loc.HasTranslation("plum"));
    EXPECT_EQ(CountContaining(log, "no translation"), 1u) << "only the term missing everywhere is reported";
}

TEST_F(LocalizationFixture, MissingTermWarnsOncePerTerm) {
    LogCapture log;
    // The three passes run in "en", "de" and "en", since i = 0 switches to "de" and i = 1 back to
    // "en". Six failed lookups must give two warnings, so the memory of reported terms has to
    // outlive a language change.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loc.Translate("plum"), "plum");
        EXPECT_EQ(loc.Translate("cherry"), "cherry");
        loc.SetCurrentLanguage(i % 2 ? "en" : "de");
    }

    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("Localization: no translation for term 'plum'"));
    EXPECT_TRUE(log.Contains("Localization: no translation for term 'cherry'"));
}

TEST_F(LocalizationFixture, UnknownLanguageIsLoggedAndChangesNothing) {
    loc.SetCurrentLanguage("de");
    std::vector<std::string> seen;
    // Subscribing delivers the present value at once, which is the single "de" expected below; the
    // two refused codes must add nothing to it.
    auto watch = loc.CurrentLanguage().Subscribe([&](const std::string& code) { seen.push_back(code); });
    LogCapture log;

    loc.SetCurrentLanguage("xx");
    loc.SetCurrentLanguage("");

    EXPECT_EQ(loc.CurrentLanguage().Value(), "de");
    EXPECT_THAT(seen, ElementsAre("de"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(LocalizationFixture, CultureFollowsTheCurrentLanguageAndItsRegion) {
    struct Case {
        const char* language;
        const char* culture;
        const char* region;
        const char* name;
    };
    const Case cases[] = {
        {"en", "en-US", "US", "English"},
        {"ru", "ru-RU", "RU", "Русский"},
        {"de", "de-DE", "DE", "Deutsch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        loc.SetCurrentLanguage(c.language);
        EXPECT_EQ(loc.Culture(), c.culture);
        EXPECT_EQ(loc.Region(), c.region);
        EXPECT_EQ(loc.TwoLetterIsoLanguageName(), c.language);
        EXPECT_EQ(loc.CurrentLanguageName(), c.name);
    }

    // The loop ends with "de" current, so this sets the region of a language not in use at the
    // moment. It shows once "en" is selected, with "gb" turned into upper case.
    loc.SetRegion("en", "gb");
    loc.SetCurrentLanguage("en");
    EXPECT_EQ(loc.Culture(), "en-GB");
    loc.SetCurrentLanguage("ru");
    EXPECT_EQ(loc.Culture(), "ru-RU") << "a region belongs to its language";
}

TEST(Localization, DefaultRegionsAndNames) {
    struct Case {
        const char* code;
        const char* region;
        const char* name;
    };
    // The region is not simply the code in upper case: "uk" gives "UA", "pt" gives "BR" and "zh"
    // gives "CN". A code without a known name, such as "sv", is returned as its own name.
    const Case cases[] = {
        {"en", "US", "English"},  {"ru", "RU", "Русский"}, {"de", "DE", "Deutsch"},   {"fr", "FR", "Français"},
        {"es", "ES", "Español"}, {"uk", "UA", "Українська"}, {"pt", "BR", "Português"}, {"zh", "CN", "中文"},
        {"sv", "", "sv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Localization::DefaultRegion(c.code), c.region);
        EXPECT_EQ(Localization::NativeName(c.code), c.name);
    }
    Localization loc;
    // Being the first language added, it is current without a call to SetCurrentLanguage, and
    // Culture() reports on it.
    loc.AddLanguage("sv", "Svenska", "");
    EXPECT_EQ(loc.Culture(), "sv") << "no region known: the culture is the language alone";
}

TEST(Localization, LanguageFromLocale) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    // Both "_" and "-" separate the region, and case is evened out, so "EN_us" gives "en" and
    // "US". An encoding or modifier is cut off: "sr_RS@latin" gives "sr" and "RS". In a list such
    // as "uk:ru:en" the first entry decides. "C", "POSIX", "x", "english" and "12_34" name no
    // language.
    const Case cases[] = {
        {"ru_RU.UTF-8", "ru", "RU"}, {"C", "", ""},       {"POSIX", "", ""},        {"de", "de", ""},
        {"pt_BR", "pt", "BR"},       {"", "", ""},        {"C.UTF-8", "", ""},      {"en-GB", "en", "GB"},
        {"EN_us", "en", "US"},       {"uk:ru:en", "uk", ""}, {"sr_RS@latin", "sr", "RS"}, {"x", "", ""},
        {"english", "", ""},         {"12_34", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Localization::LanguageFromLocale(c.locale), c.language);
        EXPECT_EQ(Localization::RegionFromLocale(c.locale), c.region);
    }
}

TEST_F(LocalizationFixture, StartLanguageComesFromTheLocaleWhenEnabled) {
    struct Case {
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", "ru"}, {"de_AT", "de"}, {"fr_FR.UTF-8", "en"}, {"C", "en"}, {"", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Starting from "de" makes the fallback visible: "fr_FR.UTF-8" is not enabled and must
        // lead to the default "en", not leave the previous language in place. "de_AT" matches by
        // its language alone.
        loc.SetCurrentLanguage("de");
        loc.SelectStartLanguage(c.locale);
        EXPECT_EQ(loc.CurrentLanguage().Value(), c.language);
    }
}

TEST_F(LocalizationFixture, AddingALanguageAgainMergesItsTerms) {
    // A second call for a known code keeps its place in the list and its first name. New terms are
    // added, and for a repeated term the later text wins.
    loc.AddLanguage("ru", "ignored", Po({{"pear", "Груша"}, {"apple", "Яблочко"}}));
    loc.SetCurrentLanguage("ru");

    EXPECT_THAT(loc.EnabledLanguages(), ElementsAre("en", "ru", "de"));
    EXPECT_EQ(loc.CurrentLanguageName(), "Русский");
    EXPECT_EQ(loc.Translate("pear"), "Груша");
    EXPECT_EQ(loc.Translate("apple"), "Яблочко");
}

TEST(Localization, ProblemsInATextAreOneWarning) {
    LogCapture log;
    Localization loc;
    loc.AddLanguage("en", "English", "msgid \"a\"\nmsgstr \"A\"\nmsgid \"b\nmsgstr \"B\"\n@@\nmsgid \"c\"\nmsgstr \"C\"\n");

    ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.ContainsSubstring("line 3:"));
    EXPECT_TRUE(log.ContainsSubstring("line 5:"));
    EXPECT_EQ(loc.Translate("a"), "A");
    EXPECT_EQ(loc.Translate("c"), "C");
}

// --- LocalizedText ----------------------------------------------------------------------------

TEST_F(LocalizationFixture, BoundLabelFollowsLanguageChangesUntilDestroyed) {
    std::vector<std::string> shown;
    {
        // The callback runs already during construction, so a label has its text before any
        // language change.
        LocalizedText label(loc, "apple", [&](const std::string& text) { shown.push_back(text); });
        EXPECT_THAT(shown, ElementsAre("Apple"));

        loc.SetCurrentLanguage("ru");
        loc.SetCurrentLanguage("ru");  // no change, no new text
        loc.SetCurrentLanguage("de");
        EXPECT_THAT(shown, ElementsAre("Apple", "Яблоко", "Apfel"));

        // A new term is shown at once, without waiting for a language change. German has no
        // "pear", so the English text arrives.
        label.SetTerm("pear");
        EXPECT_THAT(shown, ElementsAre("Apple", "Яблоко", "Apfel", "Pear"));
    }
    loc.SetCurrentLanguage("en");
    EXPECT_EQ(shown.size(), 4u) << "the binding ends with the object";
}

TEST_F(LocalizationFixture, MovedLabelKeepsItsBinding) {
    std::vector<std::string> shown;
    std::vector<LocalizedText> labels;
    labels.emplace_back(loc, "apple", [&](const std::string& text) { shown.push_back(text); });
    // A subscription tied to the label's old address would dangle from here on. The next language
    // change has to reach the label in its new place, and exactly once.
    labels.reserve(16);  // moves the label

    loc.SetCurrentLanguage("de");
    EXPECT_THAT(shown, ElementsAre("Apple", "Apfel"));
    labels.clear();
    loc.SetCurrentLanguage("ru");
    EXPECT_EQ(shown.size(), 2u);
}

// --- LoadDirectory ----------------------------------------------------------------------------

class TempDir {
public:
    // The two random values in the name keep runs that share the system's temporary folder from
    // meeting in practice.
    TempDir() {
        std::random_device random;
        _path = fs::temp_directory_path() / fmt::format("tumbledew-loc-{:08x}{:08x}", random(), random());
        fs::create_directories(_path);
    }
    ~TempDir() {
        // With an error_code, remove_all reports file system errors without throwing. An exception
        // that left this destructor would end the program.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const fs::path& Path() const { return _path; }
    void Write(std::string_view name, std::string_view text) const {
        // Binary mode writes the line ends as given, also on Windows, so the file holds exactly
        // the bytes of the text.
        std::ofstream file(_path / name, std::ios::binary);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

private:
    fs::path _path;
};

TEST(Localization, LoadDirectoryReadsEveryPoFile) {
    TempDir dir;
    // The header decides the language here, not the file name; "ru.po" has no header and gets its
    // language from its name.
    dir.Write("a-english.po", "msgid \"\"\nmsgstr \"Language: en\\n\"\n\n" + Po({{"apple", "Apple"}}));
    dir.Write("ru.po", Po({{"apple", "Яблоко"}}));
    // The code is cut to "pt", and the entry "language_name" replaces the built-in name
    // "Português".
    dir.Write("brasil.po", "msgid \"\"\nmsgstr \"Language: pt_BR\\n\"\n\n" +
                               Po({{"apple", "Maçã"}, {"language_name", "Português do Brasil"}}));
    dir.Write("uk.po", "msgid \"apple\"\nmsgstr \"Яблуко\nmsgid \"pear\"\nmsgstr \"Груша\"\n");
    dir.Write("notes.txt", Po({{"apple", "no"}}));
    // Neither a header nor the file name yields a language, so this file is skipped with a
    // warning.
    dir.Write("nameless.po", Po({{"apple", "?"}}));
    // A folder is passed over despite its ending, and silently: the two warnings expected below
    // belong to "uk.po" and "nameless.po".
    fs::create_directory(dir.Path() / "folder.po");
    LogCapture log;
    Localization loc;

    EXPECT_EQ(loc.LoadDirectory(dir.Path()), 4u);

    // "brasil.po" sorts before "ru.po", which puts "pt" second. The order also picks the default:
    // "en" is first only because its file name starts with "a-".
    EXPECT_THAT(loc.EnabledLanguages(), ElementsAre("en", "pt", "ru", "uk")) << "file-name order";
    EXPECT_EQ(loc.DefaultLanguage(), "en");
    loc.SetCurrentLanguage("pt");
    EXPECT_EQ(loc.Translate("apple"), "Maçã");
    EXPECT_EQ(loc.Culture(), "pt-BR");
    EXPECT_EQ(loc.CurrentLanguageName(), "Português do Brasil") << "the file's own name for its language";
    loc.SetCurrentLanguage("ru");
    EXPECT_EQ(loc.Translate("apple"), "Яблоко");
    EXPECT_EQ(loc.CurrentLanguageName(), "Русский");
    loc.SetCurrentLanguage("uk");
    EXPECT_EQ(loc.Translate("pear"), "Груша");

    std::string ukFile = (dir.Path() / "uk.po").string();
    EXPECT_EQ(CountContaining(log, ukFile), 1u) << "one warning for the broken file";
    EXPECT_TRUE(log.ContainsSubstring(ukFile + ": line 2:"));
    EXPECT_EQ(CountContaining(log, "nameless.po"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST(Localization, LoadDirectoryOfAMissingFolderWarns) {
    LogCapture log;
    Localization loc;
    fs::path missing;
    {
        TempDir dir;
        // The path outlives the TempDir, whose destructor removes the parent folder, so nothing
        // exists there when LoadDirectory runs.
        missing = dir.Path() / "gone";
    }

    EXPECT_EQ(loc.LoadDirectory(missing), 0u);
    EXPECT_TRUE(loc.EnabledLanguages().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(loc.Translate("apple"), "apple") << "with no language the term is its own text";
}

}  // namespace
}  // namespace td
