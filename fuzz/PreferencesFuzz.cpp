// The preferences file: any bytes either read back as entries that survive a save and reload, or
// are refused with a reason, one logged error and an empty store.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Preferences.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// The static inside the function is built on first use; the initializer sets the path once and
// each run reads it.
std::string& FilePath() {
    static std::string path;
    return path;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    // tmpfs when there is one: the file half of each run should cost microseconds.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // mkdtemp replaces the six X characters in place, so they must end the string and the buffer
    // must be writable.
    std::string dir = (base / "tumbledew-fuzz-prefs-XXXXXX").string();
    if (!::mkdtemp(dir.data())) td::fuzz::Failed("mkdtemp", "no temp folder for the preferences file", __FILE__, 0);
    FilePath() = dir + "/prefs.txt";
    // atexit takes a plain function, so the lambda can capture nothing and the folder name has to
    // be static. It is constructed before the handler is registered, so it is still alive when the
    // handler runs.
    static const std::string keep = dir;
    std::atexit([] {
        // With an error code remove_all reports failure instead of throwing; an exception leaving
        // an exit handler would terminate the process.
        std::error_code ec;
        fs::remove_all(keep, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    const std::string_view text = fuzz::Text(data, size);

    // The map starts with an entry so that a refusal that forgets to clear it is caught.
    PreferenceMap parsed = {{"left over", 1}};
    std::string error;
    const bool ok = ParsePreferences(text, parsed, error);
    if (!ok) {
        TD_FUZZ_CHECK(parsed.empty(), "a refused file leaves no entries");
        TD_FUZZ_CHECK(!error.empty(), "a refused file says why");
    } else {
        TD_FUZZ_CHECK(error.empty(), "an accepted file has no reason");
        PreferenceMap again;
        std::string againError;
        TD_FUZZ_CHECK(ParsePreferences(FormatPreferences(parsed), again, againError), "written entries read back");
        TD_FUZZ_CHECK(again == parsed, "written entries read back the same");
    }

    // The same bytes on disk, as the game would find them at start.
    const std::string& path = FilePath();
    WriteBytes(path, text);
    // Drops whatever parsing logged above, so that the next count belongs to the constructor
    // alone.
    fuzz::TakeLogCount();
    {
        FilePreferences prefs(path);
        const fuzz::LogCount log = fuzz::TakeLogCount();
        TD_FUZZ_CHECK(log.blank == 0, "no empty log lines");
        if (ok) {
            TD_FUZZ_CHECK(log.errors == 0 && log.warnings == 0, "a good file loads quietly");
            for (const auto& [key, value] : parsed) {
                if (const int* number = std::get_if<int>(&value)) {
                    // The fallback always differs from the expected number, so a lost key cannot
                    // pass: 1 is the fallback for a stored 0, and 0 for a stored 7.
                    TD_FUZZ_CHECK(prefs.GetInt(key, *number == 0 ? 1 : 0) == *number, "the file's ints are kept");
                } else {
                    TD_FUZZ_CHECK(prefs.GetString(key, "\x01") == std::get<std::string>(value),
                                  "the file's strings are kept");
                }
            }
        } else {
            TD_FUZZ_CHECK(log.errors == 1, "a bad file is one logged error");
            // Nothing of a refused file may slip through: not even its entries before the fault.
            for (const std::string& line : fuzz::Split(text, '\n', 64)) {
                if (line.size() < 3 || (line[0] != 'i' && line[0] != 's') || line[1] != ' ') continue;
                // The key ends at the next space: in "i ab 5" that space is at 4, giving 4 - 2 = 2
                // characters, "ab". Without a second space the length is huge and substr takes the
                // rest of the line.
                const std::string key = line.substr(2, line.find(' ', 2) - 2);
                TD_FUZZ_CHECK(!prefs.HasKey(key), "a bad file means defaults");
            }
            TD_FUZZ_CHECK(!fs::exists(path), "a bad file is moved aside");
        }
    }
    // Both names are cleared so the next write starts from an empty folder; a file that is not
    // there is no error.
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + ".corrupt", ec);
    if (fuzz::AlsoPastTheCap(data, size)) {
        WriteBytes(path, fuzz::PastTheCap(text, MaxDataFileBytes));
        fuzz::TakeLogCount();
        FilePreferences prefs(path);
        TD_FUZZ_CHECK(fuzz::TakeLogCount().errors == 1, "a file past the cap is one logged error");
        TD_FUZZ_CHECK(!fs::exists(path), "a file past the cap is moved aside");
        fs::remove(path + ".corrupt", ec);
    }
    return 0;
}
