// Checks the shipped translations: every language loads cleanly and holds exactly the terms of
// en.po, and en.po holds every term the game asks for, so no screen or voice meets a bare key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "core/RoundTask.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/localization/PoParser.h"

namespace td {
namespace {

namespace fs = std::filesystem;

const fs::path Folder = fs::path(TD_ASSETS_DIR) / "localization";

// One row of the expected folder. The three codes can differ: pt_BR.po declares pt_BR but is
// switched on as pt, and zh.po declares zh_CN but is switched on as zh.
struct Shipped {
    const char* file;    // its name without ".po"
    const char* header;  // its Language line
    const char* code;
    const char* name;  // its language_name term
};

// The number of rows is also the number of languages the folder must load, so a new .po file needs
// a row here, and a row without its file fails too.
constexpr Shipped Languages[] = {
    {"en", "en", "en", "English"},          {"de", "de", "de", "Deutsch"},     {"fr", "fr", "fr", "Français"},
    {"es", "es", "es", "Español"},          {"it", "it", "it", "Italiano"},    {"ru", "ru", "ru", "Русский"},
    {"pt_BR", "pt_BR", "pt", "Português"},  {"nl", "nl", "nl", "Nederlands"},  {"pl", "pl", "pl", "Polski"},
    {"tr", "tr", "tr", "Türkçe"},           {"uk", "uk", "uk", "Українська"},  {"zh", "zh_CN", "zh", "中文"},
};

// Counted in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8 and a Chinese one
// three, so a byte limit would be stricter for some languages.
constexpr size_t ParentMessageMaxCharacters = 120;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the file's name without its extension, so "pt_BR" and not "pt".
PoParseResult ParseFile(const std::string& code) { return ParsePo(ReadText(Folder / (code + ".po"))); }

// Drops the texts and sorts the keys, which keeps the lists in failure messages in a steady order.
std::set<std::string> Keys(const PoParseResult& po) {
    std::set<std::string> keys;
    for (auto& [key, text] : po.entries) keys.insert(key);
    return keys;
}

// What a holds and b lacks: {x, y} minus {y, z} is {x}. It looks one way only, so checking that
// two sets are equal takes two calls.
std::set<std::string> Minus(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> rest;
    for (auto& key : a)
        if (!b.count(key)) rest.insert(key);
    return rest;
}

// Comparing this with "" instead of testing for an empty set makes a failure print the keys
// themselves: {x, y} gives "x, y", and no keys give "".
std::string Join(const std::set<std::string>& keys) {
    std::string joined;
    for (auto& key : keys) joined += (joined.empty() ? "" : ", ") + key;
    return joined;
}

// An element whose Id is "cow" needs the term speech_cow, so a new catalog element makes a new
// term required in every language.
std::set<std::string> CatalogSpeechTerms() {
    std::set<std::string> terms;
    for (auto& element : GameElementProviderMock::BuildCatalog()) terms.insert("speech_" + element.Id);
    return terms;
}

// The terms code asks for by pattern or by name.
std::set<std::string> RequiredTerms() {
    std::set<std::string> terms = CatalogSpeechTerms();
    // The counts 5, 22 and 3 stand again in the Numbered table of the last test; a longer series
    // has to change in both places.
    for (int i = 1; i <= 5; ++i) terms.insert(fmt::format("compliment_kid_{}", i));
    for (int i = 1; i <= 22; ++i) terms.insert(fmt::format("complement_{}", i));
    terms.insert("push_local_remainder_header");
    for (int i = 1; i <= 3; ++i) terms.insert(fmt::format("push_local_remainder_{}", i));
    terms.insert("language_name");
    terms.insert("game_exit_hint");  // GameExitControls::HintTerm
    // Steps through the titles by number from 0 up to and including NumbersLearningBoxes, so a
    // title placed after that one in the enum is not visited.
    for (int t = 0; t <= static_cast<int>(RoundTitle::NumbersLearningBoxes); ++t) {
        const auto title = static_cast<RoundTitle>(t);
        const std::string_view task = RoundTaskTerm(title);
        // A title without a task term puts a made-up key in the set. en.po does not hold such a
        // key, so the failure names the title instead of passing over it.
        terms.insert(task.empty() ? fmt::format("(the task of {})", ToString(title)) : std::string(task));
    }
    return terms;
}

// The first cell of each row of the "Screen terms" table in TERMS.md, without its backticks.
std::set<std::string> DocumentedScreenTerms() {
    // If TERMS.md cannot be read, the set is empty and every ui_ term is reported as undocumented.
    std::istringstream in(ReadText(Folder / "TERMS.md"));
    std::set<std::string> keys;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        // Any other second-level heading ends the table. A "### " heading does not match here, so
        // it leaves the state as it is.
        if (line.starts_with("## ")) {
            inTable = line == "## Screen terms";
        } else if (inTable && line.starts_with("| `")) {
            // The key starts at 3, after the bar, the blank and the backtick. In "| `ui_back` |"
            // the closing backtick is at 10, so seven characters are taken. Header and ruler rows
            // have no backtick there and are skipped.
            size_t end = line.find('`', 3);
            if (end != std::string::npos) keys.insert(line.substr(3, end - 3));
        }
    }
    return keys;
}

// Skips UTF-8 continuation bytes, those of the form 10xxxxxx, and counts the rest: "Русский" is 14
// bytes and counts as 7.
size_t CodePoints(std::string_view text) {
    size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

// Compares with four plain characters instead of calling std::isspace, which must not be given the
// negative values that bytes of non-English letters can have as char.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

TEST(LocalizationContentTest, TheFolderLoadsEveryLanguageWithoutAWarning) {
    // Declared before the loading so that it catches what the loading logs.
    LogCapture log;
    Localization loc;

    EXPECT_EQ(loc.LoadDirectory(Folder), std::size(Languages));

    for (auto& entry : log.Entries())
        if (entry.level >= LogLevel::Warning) ADD_FAILURE() << entry.text;
    for (auto& language : Languages) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(loc.IsEnabled(language.code)) << "the header's Language line names another language";
        loc.SetCurrentLanguage(language.code);
        // Each language calls itself by a different name, so this also shows that the switch took
        // effect and no fallback answered.
        EXPECT_EQ(loc.Translate("language_name"), language.name);
    }
}

TEST(LocalizationContentTest, EnglishHoldsEveryTermTheGameAsksFor) {
    std::set<std::string> english = Keys(ParseFile("en"));
    // Without en.po the speech_ and ui_ sets below would be empty, and their checks would pass
    // with nothing compared.
    ASSERT_FALSE(english.empty()) << "no en.po in " << Folder;

    EXPECT_EQ(Join(Minus(RequiredTerms(), english)), "") << "terms missing from en.po";

    std::set<std::string> speech, screen;
    for (auto& key : english) {
        if (key.starts_with("speech_")) speech.insert(key);
        if (key.starts_with("ui_")) screen.insert(key);
    }
    // The reverse of the check above: it finds speech terms left behind when an element leaves the
    // catalog.
    EXPECT_EQ(Join(Minus(speech, CatalogSpeechTerms())), "") << "speech terms of elements the catalog lacks";

    std::set<std::string> documented = DocumentedScreenTerms();
    EXPECT_EQ(Join(Minus(screen, documented)), "") << "screen terms missing from the TERMS.md table";
    // Compared with all English terms, not just the ui_ ones, so the table may also list screen
    // terms with another prefix.
    EXPECT_EQ(Join(Minus(documented, english)), "") << "TERMS.md lists terms en.po lacks";
}

TEST(LocalizationContentTest, EveryLanguageHasExactlyTheEnglishTerms) {
    std::set<std::string> english = Keys(ParseFile("en"));
    ASSERT_FALSE(english.empty());

    for (auto& language : Languages) {
        SCOPED_TRACE(language.code);
        PoParseResult po = ParseFile(language.file);
        EXPECT_EQ(po.language, language.header);
        for (auto& problem : po.problems) ADD_FAILURE() << problem;

        std::set<std::string> keys = Keys(po);
        // This difference and the next together mean equal sets; keeping them apart tells a
        // missing term from a leftover one.
        EXPECT_EQ(Join(Minus(english, keys)), "") << "missing or empty (fuzzy entries count as missing)";
        EXPECT_EQ(Join(Minus(keys, english)), "") << "terms en.po lacks";
        for (auto& [key, text] : po.entries) {
            // The test for empty comes first because front() and back() are undefined on an empty
            // string.
            bool padded = !text.empty() && (IsSpace(text.front()) || IsSpace(text.back()));
            EXPECT_FALSE(padded) << key << ": '" << text << "' has blanks at an end";
        }
    }
}

TEST(LocalizationContentTest, NamesAndNumberedTextsAreDistinctAndParentMessagesFit) {
    struct Series {
        const char* prefix;
        int count;
    };
    constexpr Series Numbered[] = {{"compliment_kid_", 5}, {"complement_", 22}, {"push_local_remainder_", 3}};

    for (auto& language : Languages) {
        SCOPED_TRACE(language.code);
        PoParseResult po = ParseFile(language.file);
        // A missing term gives an empty text, so two missing terms of one series count as repeats
        // of each other.
        auto text = [&po](const std::string& key) {
            auto it = po.entries.find(key);
            return it == po.entries.end() ? std::string() : it->second;
        };

        // Two pictures with one name would leave the child no way to tell them apart by ear.
        std::map<std::string, std::string> speechByText;
        for (auto& key : CatalogSpeechTerms()) {
            // When the text is already in the map, emplace changes nothing and returns the earlier
            // entry, so the message can name both keys.
            auto [it, fresh] = speechByText.emplace(text(key), key);
            EXPECT_TRUE(fresh) << key << " and " << it->second << " are both '" << it->first << "'";
        }
        for (auto& series : Numbered) {
            // A new map for each series: a text may appear in two series, but not twice in one.
            std::map<std::string, std::string> byText;
            for (int i = 1; i <= series.count; ++i) {
                std::string key = fmt::format("{}{}", series.prefix, i);
                auto [it, fresh] = byText.emplace(text(key), key);
                EXPECT_TRUE(fresh) << key << " repeats " << it->second;
            }
        }
        for (int i = 1; i <= 22; ++i) {
            std::string key = fmt::format("complement_{}", i);
            EXPECT_LE(CodePoints(text(key)), ParentMessageMaxCharacters) << key;
        }
    }
}

}  // namespace
}  // namespace td
