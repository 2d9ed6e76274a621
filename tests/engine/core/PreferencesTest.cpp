/*
 * Exercises the preference stores, their text format and the atomic file writing beneath them
 * against real files in throwaway folders. A store loads when it is constructed, keeps changes in
 * memory, and writes them on Save by filling a ".tmp" file and renaming it over the old one. To
 * prove what reached the disk, tests open a second store on the same path or compare raw bytes. An
 * unreadable file is moved to a ".corrupt" name before anything is written in its place, and tests
 * read the log to confirm it was reported exactly once. Write hooks step in just before the rename
 * to imitate a crash or force a failure.
 */
#include "engine/core/Preferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Owns one randomly named folder and deletes it with its contents when the test's scope ends.
// Tests declare it first so that it is destroyed last, after the stores that use paths inside it.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        _path = fs::temp_directory_path() / fmt::format("tumbledew-prefs-{:08x}{:08x}", random(), random());
        fs::create_directories(_path);
    }
    ~TempDir() {
        // The error_code overload keeps a failed cleanup from throwing out of a destructor, which
        // would end the whole test run.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    std::string File(std::string_view name) const { return (_path / name).string(); }

private:
    fs::path _path;
};

// Puts bytes on disk without going through the code under test, so a test can plant content that
// Save would never produce. Binary mode keeps line ends and NUL bytes unchanged. The parent folder
// must exist.
void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies out the texts of the error entries only, so tests can count errors without being
// disturbed by lower levels.
std::vector<std::string> Errors(const LogCapture& log) {
    std::vector<std::string> errors;
    for (auto& entry : log.Entries()) {
        if (entry.level == LogLevel::Error) errors.push_back(entry.text);
    }
    return errors;
}

// Exactly what a save of a = 1 and b = "hello" produces: header, sorted entries, then a footer
// with their count. The no-change test relies on that byte for byte.
const std::string ValidFile = "tumbledew-preferences 1\ni a 1\ns b hello\nend 2\n";

// --- Values -----------------------------------------------------------------------------------

TEST(Preferences, IntsStringsAndBooleansAreKeptApartInEitherStore) {
    TempDir dir;
    MemoryPreferences memory;
    FilePreferences file(dir.File("prefs.txt"));
    // Both stores go through the same interface and the same expectations, so code tested with the
    // memory store can count on the file store behaving alike.
    for (IPreferences* prefs : std::initializer_list<IPreferences*>{&memory, &file}) {
        prefs->SetString("name", "7");
        prefs->SetInt("count", 3);
        // A key read as the wrong type gives the caller's default. Nothing is converted, so the
        // string "7" does not become 7.
        EXPECT_EQ(prefs->GetInt("name", -1), -1);
        EXPECT_EQ(prefs->GetString("count", "none"), "none");

        prefs->SetBool("flag", true);
        // Booleans have no type of their own: they are stored as the ints 1 and 0. The default of
        // 9 further down shows that the 0 is a stored value and not a missing key.
        EXPECT_EQ(prefs->GetInt("flag"), 1);
        prefs->SetBool("flag", false);
        EXPECT_EQ(prefs->GetInt("flag", 9), 0);
        EXPECT_FALSE(prefs->GetBool("flag", true));
        EXPECT_TRUE(prefs->GetBool("absent", true));
        EXPECT_FALSE(prefs->GetBool("name", false));

        prefs->SetInt("name", 5);  // a key may change type
        EXPECT_EQ(prefs->GetInt("name"), 5);
        EXPECT_EQ(prefs->GetString("name", "d"), "d");

        prefs->DeleteKey("count");
        EXPECT_FALSE(prefs->HasKey("count"));
        EXPECT_EQ(prefs->GetInt("count", 11), 11);
    }
}

TEST(FilePreferences, EveryValueSurvivesASaveAndReload) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    // Values chosen to collide with the format: line breaks, tabs, a literal backslash followed by
    // n, spaces at both ends, an empty string, and digits too long for an int that must stay text.
    // The last entry puts such characters in the key.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"tumbledew.formoms.current", "Forest walk"},
        {"quorvel.analytics.first_app_start_time", "171234567890123456789012345678901234567890"},
        {"multi.line", "one\ntwo\r\nthree\n"},
        {"tabs.and.equals", "a\tb=c==\\n"},
        {"utf8", "Grüße, 熊, 🐻"},
        {"empty", ""},
        {"spaces", "  both ends  "},
        {"odd key = \n\t\\ with bytes \x01\x7f", "value"},
    };
    {
        FilePreferences prefs(path);
        for (auto& [key, value] : strings) prefs.SetString(key, value);
        prefs.SetInt("settings.musicVolume", -42);
        prefs.SetInt("int.max", INT_MAX);
        prefs.SetInt("int.min", INT_MIN);
        prefs.SetBool("settings.sfxEnabled", true);
        prefs.SetBool("settings.musicEnabled", false);
        // Set and deleted before the save, so the key must not appear in the file at all.
        prefs.SetInt("gone", 5);
        prefs.DeleteKey("gone");
        // The first store goes out of scope after this, and the checks below use a new one, so
        // they can see only what was written.
        prefs.Save();
        EXPECT_FALSE(prefs.IsDirty());
    }

    // Started before the store is constructed, because loading happens in the constructor and must
    // log nothing for a good file.
    LogCapture log;
    FilePreferences prefs(path);
    for (auto& [key, value] : strings) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(prefs.HasKey(key));
        EXPECT_EQ(prefs.GetString(key, "missing"), value);
        // Also holds for the value made of digits: the type is saved with the entry and not worked
        // out from the text.
        EXPECT_EQ(prefs.GetInt(key, 77), 77);
    }
    EXPECT_EQ(prefs.GetInt("settings.musicVolume"), -42);
    EXPECT_EQ(prefs.GetInt("int.max"), INT_MAX);
    EXPECT_EQ(prefs.GetInt("int.min"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("settings.sfxEnabled"), 1);
    EXPECT_EQ(prefs.GetInt("settings.musicEnabled", 9), 0);
    EXPECT_EQ(prefs.GetString("settings.sfxEnabled", "not a string"), "not a string");
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_FALSE(prefs.IsDirty());
    EXPECT_TRUE(log.Lines().empty());
}

// --- File layout -----------------------------------------------------------------------------

TEST(FilePreferences, WritesSortedReadableLinesBetweenHeaderAndCount) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    FilePreferences prefs(path);
    prefs.SetString("zz.empty", "");
    prefs.SetString("tumbledew.formoms.current", "Grüße");
    prefs.SetBool("settings.sfxEnabled", true);
    prefs.SetString("a.multi", "two\nlines\\ and\ttab end ");
    prefs.SetString("a key", "x");
    prefs.Save();

    // A space ends the key, so one inside a key is written as \x20. In a value, inner spaces stay
    // plain and only the one at the end is escaped. Sorting uses the raw keys: "a key" comes
    // before "a.multi" because a space sorts below a dot, while its escaped form would sort after.
    // An empty value has no space after the key, and the footer counts the five entries.
    EXPECT_EQ(ReadWholeFile(path),
              "tumbledew-preferences 1\n"
              "s a\\x20key x\n"
              "s a.multi two\\nlines\\\\ and\\ttab end\\x20\n"
              "i settings.sfxEnabled 1\n"
              "s tumbledew.formoms.current Grüße\n"
              "s zz.empty\n"
              "end 5\n");
}

TEST(ParsePreferences, ReadsBackEveryByteInKeysAndValues) {
    std::string allBytes;
    for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
    const PreferenceMap entries = {
        {allBytes.substr(1), allBytes},
        {"k", -7},
        {"e", std::string()},
        {" ", std::string(" ")},
    };
    PreferenceMap parsed;
    std::string error;
    ASSERT_TRUE(ParsePreferences(FormatPreferences(entries), parsed, error)) << error;
    EXPECT_EQ(parsed, entries);
}

TEST(ParsePreferences, AcceptsHandEditedOrder) {
    PreferenceMap parsed;
    std::string error;
    // The reader accepts more than the writer produces: keys out of order, hex escapes for plain
    // letters (\x41\x62 reads as "Ab"), and -0, which is stored as 0. A string line with nothing
    // after the key is an empty string.
    ASSERT_TRUE(ParsePreferences("tumbledew-preferences 1\ns z \\x41\\x62\ni a -0\ns m\nend 3\n", parsed, error))
        << error;
    EXPECT_EQ(parsed, (PreferenceMap{{"a", 0}, {"m", std::string()}, {"z", std::string("Ab")}}));
}

TEST(ParsePreferences, RejectsEveryTruncationOfAValidFile) {
    const std::string text = FormatPreferences({{"alpha", 12}, {"beta", std::string("two\nlines")}, {"gamma", 3}});
    // Stops one short of the full size, so the longest prefix lacks only the final line break.
    // Even that is refused, because a footer without its line end could be a cut-off longer
    // number.
    for (size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(fmt::format("first {} bytes", length));
        // Filled beforehand to show that a failed parse empties the output, so a caller cannot
        // mistake old or half-read entries for the file's content.
        PreferenceMap parsed = {{"left over", 1}};
        std::string error;
        EXPECT_FALSE(ParsePreferences(std::string_view(text).substr(0, length), parsed, error));
        EXPECT_TRUE(parsed.empty());
        EXPECT_FALSE(error.empty());
    }
}

// --- Loading bad files -----------------------------------------------------------------------

TEST(FilePreferences, AMissingFileStartsEmptyWithoutComplaint) {
    TempDir dir;
    // The folders are missing as well. Loading must not create them; the first Save does.
    const std::string path = dir.File("not/yet/prefs.txt");
    LogCapture log;
    FilePreferences prefs(path);
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.IsDirty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(fs::exists(path));

    prefs.SetInt("a", 1);
    prefs.Save();
    EXPECT_EQ(FilePreferences(path).GetInt("a"), 1);
}

// One unreadable file and why it is refused. The name becomes part of the test's name, so it must
// be unique and made of letters and digits. The reason is matched as a substring of the logged
// error.
struct BadFile {
    std::string name;
    std::string bytes;
    std::string reason;  // a part of the logged reason
};

// GoogleTest finds this by argument lookup and uses it when it prints the parameter. Without it,
// failures would show a raw memory dump of the struct.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

class FilePreferencesBadFile : public testing::TestWithParam<BadFile> {};

// Loading a bad file must do three things: start empty, log one error that names both paths, and
// keep the original bytes under the aside name.
TEST_P(FilePreferencesBadFile, StartsFromDefaultsAndKeepsTheFileAside) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    const BadFile& bad = GetParam();
    WriteBytes(path, bad.bytes);

    LogCapture log;
    FilePreferences prefs(path);
    // Many of the cases have a good line for "a" before the bad part. It must not survive, since a
    // file is taken whole or not at all.
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("a", 5), 5);

    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    const std::string head = fmt::format("Preferences: file '{}' is unreadable (", path);
    const std::string tail = fmt::format("); starting with defaults, the old file is kept as '{}.corrupt'", path);
    EXPECT_TRUE(errors[0].starts_with(head)) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(tail)) << errors[0];
    EXPECT_NE(errors[0].find(bad.reason), std::string::npos) << errors[0];
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), bad.bytes);

    // The move has freed the path, so saving works normally again. The copy set aside must come
    // through that save unchanged.
    prefs.SetInt("a", 3);
    prefs.Save();
    EXPECT_EQ(FilePreferences(path).GetInt("a"), 3);
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), bad.bytes);
}

const std::string Head = "tumbledew-preferences 1\n";

// The cases fall into damaged headers, lost ends and bad entries. "s b hel" would parse as an
// entry, but without its line break it is taken as cut off. 2147483648 is one more than INT_MAX.
// The duplicate is refused although one "a" is an int and the other a string, since a key has one
// value of one type. Windows line ends fail at the header already, because the "\r" is part of the
// compared line. The garbage needs its explicit length of 12, as it starts with a NUL that would
// otherwise end it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePreferencesBadFile,
    testing::Values(BadFile{"Empty", "", "empty"},
                    BadFile{"WrongHeader", "preferences 1\ni a 1\nend 1\n", "header"},
                    BadFile{"NewerVersion", "tumbledew-preferences 2\ni a 1\nend 1\n", "header"},
                    BadFile{"WindowsLineEnds", "tumbledew-preferences 1\r\ni a 1\r\nend 1\r\n", "header"},
                    BadFile{"CutInsideALine", Head + "i a 1\ns b hel", "line 3 is cut off"},
                    BadFile{"MissingFooter", Head + "i a 1\ns b hello\n", "no footer"},
                    BadFile{"FooterCutOff", Head + "i a 1\nend 1", "line 3 is cut off"},
                    BadFile{"WrongCount", Head + "i a 1\nend 2\n", "counts 2 entries but there are 1"},
                    BadFile{"BadFooter", Head + "i a 1\nend one\n", "bad footer"},
                    BadFile{"BadInt", Head + "i a 12x\nend 1\n", "bad int on line 2"},
                    BadFile{"IntTooBig", Head + "i a 2147483648\nend 1\n", "bad int on line 2"},
                    BadFile{"IntWithoutValue", Head + "i a\nend 1\n", "bad int on line 2"},
                    BadFile{"UnknownKind", Head + "x a 1\nend 1\n", "bad line 2"},
                    BadFile{"BlankLine", Head + "\ni a 1\nend 1\n", "bad line 2"},
                    BadFile{"BadEscape", Head + "s a \\q\nend 1\n", "bad escape in the value"},
                    BadFile{"ShortHexEscape", Head + "s a \\x4\nend 1\n", "bad escape in the value"},
                    BadFile{"DuplicateKey", Head + "i a 1\ns a 2\nend 2\n", "duplicate key on line 3"},
                    BadFile{"DataAfterFooter", Head + "i a 1\nend 1\ni b 2\n", "after the footer"},
                    BadFile{"BinaryGarbage", std::string("\x00\xff\x13\nend 0\n\x80\x00", 12), "header"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST(FilePreferences, AFileThatCannotBeReadIsMovedAsideToo) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    // A folder at the path cannot be read as a file, but it can be renamed, so its contents must
    // turn up unharmed under the aside name.
    fs::create_directories(path);
    WriteBytes(path + "/inside", "kept");

    LogCapture log;
    FilePreferences prefs(path);
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not a regular file"), std::string::npos) << errors[0];
    EXPECT_EQ(ReadWholeFile(path + ".corrupt/inside"), "kept");
}

// --- What is planted in the data directory ----------------------------------------------------

// Something at the preferences' path that is not a file of ours: a link to a file elsewhere, a
// FIFO (which would block a plain open), a file too large to read.
TEST(FilePreferences, ALinkAFifoOrAHugeFileIsMovedAsideAndNothingElseIsTouched) {
    enum class Plant { LinkToAFile, Fifo, Huge };
    struct Case {
        const char* name;
        Plant plant;
        const char* reason;
    };
    const Case cases[] = {
        {"a link", Plant::LinkToAFile, "it is a link"},
        {"a FIFO", Plant::Fifo, "not a regular file"},
        {"a huge file", Plant::Huge, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.txt"), victim = dir.File("victim.txt");
        WriteBytes(victim, "someone else's");
        switch (c.plant) {
            case Plant::LinkToAFile: fs::create_symlink(victim, path); break;
            // Nobody ever writes to this FIFO, so a reader that waited for a writer would hang the
            // test instead of failing it.
            case Plant::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
            // The header is valid and the total exceeds the limit by the header's length, so only
            // the size can be the reason for refusal.
            case Plant::Huge: WriteBytes(path, Head + std::string(MaxDataFileBytes, '#')); break;
        }
        LogCapture log;
        FilePreferences prefs(path);
        const auto errors = Errors(log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        // symlink_status looks at the path itself. A check that follows links would report the
        // victim file and not the link left in place.
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::not_found) << "left in place";

        prefs.SetInt("a", 3);
        prefs.Save();
        // Save must have made a new regular file here. Had it written through the link, the
        // victim's text below would be gone.
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
        EXPECT_EQ(FilePreferences(path).GetInt("a"), 3);
        EXPECT_EQ(ReadWholeFile(victim), "someone else's");
    }
}

TEST(WriteFileAtomically, APlantedTempLinkOrALinkAtThePathNeverRedirectsTheWrite) {
    struct Case {
        const char* name;
        const char* linkName;  // made a link to the victim
    };
    const Case cases[] = {{"the temp file", "prefs.txt.tmp"}, {"the file itself", "prefs.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.txt"), victim = dir.File("victim.txt");
        WriteBytes(victim, "someone else's");
        // The victim exists, so following the link would overwrite it. A link at the temp name
        // must not be opened for writing, and one at the final path must be replaced by the
        // rename, which acts on the link and not on its target.
        fs::create_symlink(victim, dir.File(c.linkName));
        ASSERT_TRUE(WriteFileAtomically(path, "ours"));
        EXPECT_EQ(ReadWholeFile(victim), "someone else's");
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
        EXPECT_EQ(ReadWholeFile(path), "ours");
        // Checked without following, so that even a link pointing nowhere would count as a
        // leftover.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
    }
}

TEST(ReadRegularFile, RefusesWhatIsNotASmallEnoughRegularFileWithoutBlocking) {
    TempDir dir;
    WriteBytes(dir.File("file"), "12345");
    fs::create_symlink(dir.File("file"), dir.File("link"));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    fs::create_directories(dir.File("folder"));
    struct Case {
        const char* name;
        size_t cap;
        Links links;
        ReadStatus status;
    };
    // The file has 5 bytes: a cap of 5 accepts it and 4 does not, so the cap is the largest size
    // allowed. The same link is refused or read depending only on the policy. The FIFO and the
    // folder are tried with links allowed, which shows that their type alone gets them refused.
    const Case cases[] = {
        {"file", 5, Links::Refuse, ReadStatus::Ok},
        {"file", 4, Links::Refuse, ReadStatus::TooLarge},
        {"link", 5, Links::Refuse, ReadStatus::NotRegular},
        {"link", 5, Links::Follow, ReadStatus::Ok},
        {"fifo", 5, Links::Follow, ReadStatus::NotRegular},
        {"folder", 5, Links::Follow, ReadStatus::NotRegular},
        {"missing", 5, Links::Follow, ReadStatus::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} cap {} {}", c.name, c.cap, c.links == Links::Follow ? "following" : "refusing"));
        const FileRead read = ReadRegularFile(dir.File(c.name), c.cap, c.links);
        EXPECT_EQ(read.status, c.status) << read.reason;
        // Bytes are handed out only with Ok. An oversized file must not leave its first part in
        // the result.
        EXPECT_EQ(read.bytes, c.status == ReadStatus::Ok ? "12345" : "");
    }
}

TEST(FilePreferences, EachNewBadFileGetsTheNextFreeAsideName) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    const std::vector<std::string> asides = {path + ".corrupt", path + ".corrupt.1", path + ".corrupt.2"};
    for (size_t i = 0; i < asides.size(); ++i) {
        // The previous round moved its file away, so the path is free again. Each round writes
        // different text, which lets the last loop prove that no earlier copy was overwritten.
        WriteBytes(path, fmt::format("garbage {}", i));
        LogCapture log;
        FilePreferences prefs(path);
        ASSERT_EQ(Errors(log).size(), 1u);
        EXPECT_TRUE(Errors(log)[0].ends_with(fmt::format("kept as '{}'", asides[i]))) << Errors(log)[0];
    }
    for (size_t i = 0; i < asides.size(); ++i) EXPECT_EQ(ReadWholeFile(asides[i]), fmt::format("garbage {}", i));
}

TEST(FilePreferences, ABadFileThatCannotBeMovedAsideIsNeverSavedOver) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    WriteBytes(path + ".corrupt", "old");
    // Together with the plain ".corrupt" this takes all MaxAsideCopies names, so the garbage has
    // nowhere to go.
    for (int i = 1; i < MaxAsideCopies; ++i) WriteBytes(fmt::format("{}.corrupt.{}", path, i), "old");
    WriteBytes(path, "garbage");

    LogCapture log;
    FilePreferences prefs(path);
    ASSERT_EQ(Errors(log).size(), 1u);
    EXPECT_NE(Errors(log)[0].find("could not be moved aside"), std::string::npos) << Errors(log)[0];

    prefs.SetInt("a", 1);
    prefs.Save();
    // The save has to give up, because writing would destroy the only copy of the bad file.
    // Staying dirty keeps the change in memory for a later attempt.
    EXPECT_TRUE(prefs.IsDirty());
    EXPECT_EQ(ReadWholeFile(path), "garbage");

    // Frees one name in the middle, which needs MaxAsideCopies to be above 50. The next Save tries
    // the move again, finds the gap, and only then writes the new file.
    fs::remove(path + ".corrupt.50");
    prefs.Save();
    EXPECT_FALSE(prefs.IsDirty());
    EXPECT_EQ(ReadWholeFile(path + ".corrupt.50"), "garbage");
    EXPECT_EQ(FilePreferences(path).GetInt("a"), 1);
}

// --- Saving ----------------------------------------------------------------------------------

TEST(FilePreferences, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    FilePreferences prefs(path);
    prefs.SetInt("level", 1);
    prefs.SetString("name", "old");
    prefs.Save();

    prefs.SetInt("level", 2);
    prefs.SetString("name", "new");
    // Returning false stops the write after the temp file is complete and before the rename,
    // without any cleanup, which is the state a crash at that point would leave.
    prefs.SetWriteHooks({.beforeRename = [] { return false; }});
    prefs.Save();
    EXPECT_TRUE(prefs.IsDirty());
    ASSERT_TRUE(fs::exists(path + ".tmp"));  // the half-done write a crash leaves

    {
        LogCapture log;
        // A fresh load reads only the real path: the leftover temp file is neither used nor
        // reported.
        FilePreferences reloaded(path);
        EXPECT_EQ(reloaded.GetInt("level"), 1);
        EXPECT_EQ(reloaded.GetString("name"), "old");
        EXPECT_TRUE(log.Lines().empty());
    }

    // Removes the hook. The store is still dirty, so this Save writes again, and the stale temp
    // file must not stand in its way.
    prefs.SetWriteHooks({});
    prefs.Save();
    EXPECT_FALSE(prefs.IsDirty());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    FilePreferences reloaded(path);
    EXPECT_EQ(reloaded.GetInt("level"), 2);
    EXPECT_EQ(reloaded.GetString("name"), "new");
}

TEST(FilePreferences, SaveWritesNothingWhenNothingChanged) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    WriteBytes(path, ValidFile);
    FilePreferences prefs(path);
    int writes = 0;
    // Counts the writes that get as far as the rename, then returns true to let them go on.
    prefs.SetWriteHooks({.beforeRename = [&] { return ++writes, true; }});

    prefs.Save();
    // None of these four calls changes anything: a is already 1, true is stored as that same 1, b
    // already holds "hello", and the deleted key does not exist. Being dirty therefore depends on
    // a real difference, not on a setter having been called.
    prefs.SetInt("a", 1);
    prefs.SetBool("a", true);
    prefs.SetString("b", "hello");
    prefs.DeleteKey("missing");
    EXPECT_FALSE(prefs.IsDirty());
    prefs.Save();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(ReadWholeFile(path), ValidFile);

    prefs.SetInt("a", 2);
    prefs.Save();
    // The save before this one cleared the dirty state, so this one writes nothing and the count
    // stays at 1.
    prefs.Save();
    EXPECT_EQ(writes, 1);
}

// --- AtomicFile ------------------------------------------------------------------------------

TEST(WriteFileAtomically, CreatesMissingDirectoriesAndLeavesNoTemp) {
    TempDir dir;
    const std::string path = dir.File("a/b/file.txt");
    // A missing file reads as nullopt, which keeps it distinct from an empty one.
    EXPECT_EQ(ReadWholeFile(path), std::nullopt);
    // The length is given because the text contains a NUL: 5 bytes, the NUL and 8 more make 14.
    // Without it, only "bytes" would be written.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("bytes\0and more", 14)));
    EXPECT_EQ(ReadWholeFile(path), std::string("bytes\0and more", 14));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFileAndLogsThePath) {
    TempDir dir;
    {
        // The temp file cannot be created.
        const std::string path = dir.File("blocked.txt");
        WriteBytes(path, "old");
        // A folder under the temp name makes opening it for writing fail with the system's "Is a
        // directory", before the old file is touched.
        fs::create_directories(path + ".tmp");
        LogCapture log;
        EXPECT_FALSE(WriteFileAtomically(path, "new"));
        EXPECT_EQ(ReadWholeFile(path), "old");
        ASSERT_EQ(Errors(log).size(), 1u);
        EXPECT_NE(Errors(log)[0].find("'" + path + "'"), std::string::npos) << Errors(log)[0];
        EXPECT_NE(Errors(log)[0].find("Is a directory"), std::string::npos) << Errors(log)[0];
    }
    {
        // The rename fails (a folder appears at the path while we write): the temp file must not be left behind.
        const std::string path = dir.File("target");
        AtomicWriteHooks hooks;
        // create_directories returns true for the folder it has just made, so the hook lets the
        // write continue and the rename then fails against a folder. Unlike a hook that returns
        // false, a real failure must remove the temp file.
        hooks.beforeRename = [&] { return fs::create_directories(path + "/inside"); };
        LogCapture log;
        EXPECT_FALSE(WriteFileAtomically(path, "new", &hooks));
        EXPECT_TRUE(fs::is_directory(path + "/inside"));
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        ASSERT_EQ(Errors(log).size(), 1u);
        EXPECT_NE(Errors(log)[0].find("'" + path + "'"), std::string::npos) << Errors(log)[0];
    }
}

TEST(WriteFileAtomically, PiecesAreWrittenInOrderAndAPieceThatCannotBeHadKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("pieces.bin");
    WriteBytes(path, "old");
    // Builds a source of pieces. Each call hands out the next part and returns true; an empty
    // piece marks the end, and false at call number failAt means the piece could not be had. The
    // closure owns the parts, so the views it hands out stay valid while they are being written.
    auto from = [](std::vector<std::string> parts, size_t failAt) {
        return [parts = std::move(parts), failAt, next = size_t{0}](std::string_view& piece) mutable {
            if (next == failAt) return false;
            piece = next < parts.size() ? std::string_view(parts[next]) : std::string_view();
            ++next;
            return true;
        };
    };
    {
        LogCapture log;
        // "new " is handed over first, then call 1 fails. The half-built temp file is dropped and
        // the old content stays.
        EXPECT_FALSE(WriteFileAtomicallyInPieces(path, from({"new ", "half"}, 1)));
        EXPECT_EQ(ReadWholeFile(path), "old");
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        ASSERT_EQ(Errors(log).size(), 1u);
        EXPECT_NE(Errors(log)[0].find("'" + path + "'"), std::string::npos) << Errors(log)[0];
    }
    // Call 99 is never reached: three parts are followed by the empty piece that ends the file.
    // The NUL inside the second part is kept, and 4 + 4 + 6 bytes make the 14 checked below.
    ASSERT_TRUE(WriteFileAtomicallyInPieces(path, from({"one ", std::string("\0two", 4), " three"}, 99)));
    EXPECT_EQ(ReadWholeFile(path), std::string("one \0two three", 14));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

}  // namespace
}  // namespace td
