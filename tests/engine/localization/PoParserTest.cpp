/*
 * Feeds whole PO texts to the parser and checks the three parts of its result: entries sorted by
 * key, the language from the header, and a list of problems that begin with a line number. The
 * central rule is recovery: a broken entry is dropped with one problem, and its neighbours
 * survive. Further tests hold the parser to its limits with random bytes and oversized text, and
 * check UTF-8 validation by itself.
 */
#include "engine/localization/PoParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace td {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::StartsWith;

const char* const NormalFile = R"po(# Russian texts of the voice.
msgid ""
msgstr ""
"Project-Id-Version: tumbledew\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Language: ru\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : 1);\n"

#. the apple picture
#: content/elements.json:12
msgid "apple"
msgstr "яблоко"

msgid ""
"Well "
"done!"
msgstr ""
"Молодец!"

msgid "quote"
msgstr "He said \"hi\"\tthen\\left\nbye"

#, fuzzy
msgid "pear"
msgstr "груша?"

#, c-format, fuzzy
msgid "plum"
msgstr "слива?"

msgid "%d star"
msgid_plural "%d stars"
msgstr[0] "%d звезда"
msgstr[1] "%d звезды"
msgstr[2] "%d звёзд"

msgctxt "number"
msgid "one"
msgstr "один"

msgid "untranslated"
msgstr ""

#~ msgid "old"
#~ msgstr "старое"
)po";

TEST(PoParser, ReadsAWellFormedFile) {
    PoParseResult result = ParsePo(NormalFile);

    EXPECT_THAT(result.problems, IsEmpty());
    EXPECT_EQ(result.language, "ru");
    // The entries come in byte order of their keys, not in file order. The header, both fuzzy
    // entries, the untranslated one and the "#~" one are left out without a problem. Of the plural
    // forms only msgstr[0] is kept, under the singular msgid.
    EXPECT_THAT(result.entries,
                ElementsAre(Pair("%d star", "%d звезда"), Pair("Well done!", "Молодец!"), Pair("apple", "яблоко"),
                            Pair(PoContextKey("number", "one"), "один"),
                            Pair("quote", "He said \"hi\"\tthen\\left\nbye")));
}

TEST(PoParser, ContextEntryDoesNotShadowThePlainTerm) {
    PoParseResult result = ParsePo("msgid \"one\"\nmsgstr \"1\"\nmsgctxt \"word\"\nmsgid \"one\"\nmsgstr \"один\"\n");

    EXPECT_THAT(result.problems, IsEmpty());
    EXPECT_EQ(result.entries.at("one"), "1");
    // The key is the context, a byte of value 4 and the msgid. The literal works because "o" is no
    // hex digit; a msgid starting with a to f would be drawn into the \x escape.
    EXPECT_EQ(result.entries.at(std::string("word\x04one")), "один");
}

TEST(PoParser, LanguageHeaderIsFoundAmongOtherLinesAndTrimmed) {
    struct Case {
        const char* name;
        const char* text;
        const char* language;
    };
    // The key is compared whole and without regard to case, and spaces around the value go, so "
    // pt_BR  " gives "pt_BR". A fuzzy mark drops an ordinary entry but not the header.
    const Case cases[] = {
        {"first line", "msgid \"\"\nmsgstr \"Language: de\\n\"\n", "de"},
        {"after others, lower-case key",
         "msgid \"\"\nmsgstr \"Project-Id-Version: x\\n\"\n\"language:   pt_BR  \\n\"\n\"X-Other: 1\\n\"\n", "pt_BR"},
        {"fuzzy header still counts", "#, fuzzy\nmsgid \"\"\nmsgstr \"Language: fr\\n\"\n", "fr"},
        {"Language-Team is not Language", "msgid \"\"\nmsgstr \"Language-Team: de <x@y>\\n\"\n", ""},
        {"no header", "msgid \"a\"\nmsgstr \"b\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoParseResult result = ParsePo(c.text);
        EXPECT_THAT(result.problems, IsEmpty());
        EXPECT_EQ(result.language, c.language);
        EXPECT_EQ(result.entries.count(""), 0u) << "the header is not a term";
    }
}

TEST(PoParser, WindowsLineEndsAndByteOrderMarkAreAccepted) {
    // If the three mark bytes stayed, the first line would not begin with msgid. If the \r stayed,
    // it would be stray text after each closing quote.
    PoParseResult result = ParsePo("\xef\xbb\xbfmsgid \"\"\r\nmsgstr \"Language: es\\n\"\r\n\r\nmsgid \"a\"\r\nmsgstr \"b\"\r\n");

    EXPECT_THAT(result.problems, IsEmpty());
    EXPECT_EQ(result.language, "es");
    EXPECT_THAT(result.entries, ElementsAre(Pair("a", "b")));
}

// Each bad text has a good entry before ("before") and after ("after") the broken one; both must
// survive and the problem must name the broken line.
TEST(PoParser, BadInputIsReportedWithItsLineAndSparesTheEntriesAround) {
    struct Case {
        const char* name;
        // A std::string because one case holds a NUL byte, which survives only through the
        // explicit length of 2.
        std::string middle;  // starts on line 3
        int line;
    };
    const Case cases[] = {
        {"unterminated msgid", "msgid \"broken\nmsgstr \"x\"\n", 3},
        {"unterminated msgstr", "msgid \"broken\"\nmsgstr \"x\n", 4},
        {"unterminated continuation", "msgid \"broken\"\nmsgstr \"\"\n\"x\n", 5},
        {"escape at end of line", "msgid \"broken\"\nmsgstr \"x\\\n", 4},
        {"unknown escape", "msgid \"broken\"\nmsgstr \"\\q\"\n", 4},
        {"text after the quote", "msgid \"broken\" junk\nmsgstr \"x\"\n", 3},
        {"msgstr without msgid", "msgstr \"orphan\"\n\"more\"\n", 3},
        {"junk line inside an entry", "msgid \"broken\"\nhello there\nmsgstr \"x\"\n", 4},
        {"junk line between entries", "@@@\n", 3},
        {"string without keyword", "# note\n\"floating\"\n", 4},
        {"msgid without msgstr", "msgid \"broken\"\n", 3},
        {"keyword without string", "msgid\nmsgstr \"x\"\n", 3},
        {"bad plural index", "msgid \"broken\"\nmsgid_plural \"brokens\"\nmsgstr[x] \"y\"\n", 5},
        {"plural without msgstr[0]", "msgid \"broken\"\nmsgid_plural \"brokens\"\nmsgstr[1] \"y\"\n", 3},
        {"msgctxt then msgstr", "msgctxt \"c\"\nmsgstr \"x\"\n", 4},
        {"second msgstr[0]", "msgid \"broken\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgstr[0] \"y\"\n", 6},
        {"invalid UTF-8 byte", "msgid \"broken\"\nmsgstr \"\xff\"\n", 4},
        {"truncated UTF-8 sequence", "msgid \"broken\"\nmsgstr \"\xd0\"\n", 4},
        {"overlong UTF-8", "msgid \"broken\"\nmsgstr \"\xc0\xaf\"\n", 4},
        {"UTF-16 surrogate", "msgid \"broken\"\nmsgstr \"\xed\xa0\x80\"\n", 4},
        {"NUL byte outside a string", std::string("\0\n", 2), 3},
        {"duplicate msgid", "msgid \"before\"\nmsgstr \"again\"\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle part ends its own last line, so the line break added here leaves a blank line
        // before "after".
        std::string text = "msgid \"before\"\nmsgstr \"B\"\n" + c.middle + "\nmsgid \"after\"\nmsgstr \"A\"\n";

        PoParseResult result = ParsePo(text);

        // An ASSERT, since the next check reads problems[0]; a failure ends the whole test, not
        // just this case.
        ASSERT_EQ(result.problems.size(), 1u) << testing::PrintToString(result.problems);
        EXPECT_THAT(result.problems[0], StartsWith("line " + std::to_string(c.line) + ":"));
        // For the duplicate msgid this also shows that the first entry wins: "before" keeps "B"
        // and does not become "again".
        EXPECT_THAT(result.entries, ElementsAre(Pair("after", "A"), Pair("before", "B")));
    }
}

TEST(PoParser, AnyByteSoupYieldsAResultWithoutCrashing) {
    std::string soup;
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // The fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes
        // on each run, so a failure can be repeated.
        state = state * 1103515245u + 12345u;
        const char alphabet[] = "msgid_plural str[0]ctxt \"\\\n#,~\xff\xd0";
        // The upper bits are taken because the low bits of such a generator repeat in short
        // cycles. The - 1 keeps the terminating NUL of the literal out of the choice.
        soup += alphabet[(state >> 16) % (sizeof(alphabet) - 1)];
    }

    PoParseResult result = ParsePo(soup);

    EXPECT_FALSE(result.problems.empty());
    EXPECT_LE(result.problems.size(), PoMaxProblems + 1) << "the problem list is capped";
}

TEST(PoParser, TextOverTheLimitIsReadUpToIt) {
    std::string text = "msgid \"first\"\nmsgstr \"1\"\n";
    // The comment alone is as long as the limit, so "late" always lies beyond it. "first" is read
    // as long as the limit exceeds the 25 bytes in front of the comment.
    text += std::string(PoMaxTextBytes, '#');  // one huge comment line across the limit
    text += "\nmsgid \"late\"\nmsgstr \"2\"\n";

    PoParseResult result = ParsePo(text);

    EXPECT_THAT(result.entries, ElementsAre(Pair("first", "1")));
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_THAT(result.problems[0], testing::HasSubstr("the rest is ignored"));
}

TEST(PoParser, Utf8Validation) {
    struct Case {
        std::string text;
        bool valid;
    };
    // "\xf4\x90\x80\x80" works out to U+110000, one past the last code point. "\xe0\x80\x80"
    // spends three bytes on U+0000, which needs one. Empty text is valid.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"яблоко", true},
        {"\xf0\x9f\x8d\x8e", true},      // U+1F34E
        {"\xf4\x90\x80\x80", false},     // past U+10FFFF
        {"\xe0\x80\x80", false},         // overlong
        {"\x80", false},                 // stray continuation byte
        {"\xe2\x82", false},             // cut short
    };
    for (const Case& c : cases) {
        // PrintToString writes unprintable bytes as escapes, so the invalid cases stay readable in
        // the trace.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

}  // namespace
}  // namespace td
