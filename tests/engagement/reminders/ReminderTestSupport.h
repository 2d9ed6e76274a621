/*
 * Supplies the fixed world of the reminder tests: localized terms, a known start time, date
 * arithmetic and a scratch folder that cleans up after itself. AddReminderTerms fills a
 * Localization which the test then passes on, while ChristmasEveMorning and DaysAfter give
 * matching start and due times. The functions are inline so that several test files can include
 * the header.
 */
#pragma once
// Shared by the reminder tests: a scratch folder, the four terms in two languages, a fixed start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engagement/reminders/LocalPush.h"
#include "engine/localization/Localization.h"

namespace td::testing {

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and the
        // final name is read back from the same string.
        std::string pattern = (std::filesystem::temp_directory_path() / "td-reminders-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        _path = pattern;
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Both languages use the same four ids and the same header, so a test can tell them apart only by
// the bodies.
inline void AddReminderTerms(Localization& localization) {
    localization.AddLanguage("en", "English",
                             "msgid \"push_local_remainder_header\"\nmsgstr \"Tumbledew\"\n\n"
                             "msgid \"push_local_remainder_1\"\nmsgstr \"Your animals miss you!\"\n\n"
                             "msgid \"push_local_remainder_2\"\nmsgstr \"A new puzzle is waiting.\"\n\n"
                             "msgid \"push_local_remainder_3\"\nmsgstr \"Come and play again!\"\n");
    localization.AddLanguage("de", "Deutsch",
                             "msgid \"push_local_remainder_header\"\nmsgstr \"Tumbledew\"\n\n"
                             "msgid \"push_local_remainder_1\"\nmsgstr \"Deine Tiere vermissen dich!\"\n\n"
                             "msgid \"push_local_remainder_2\"\nmsgstr \"Ein neues Rätsel wartet.\"\n\n"
                             "msgid \"push_local_remainder_3\"\nmsgstr \"Komm und spiel wieder!\"\n");
}

// 24 December 2026, 09:30 at UTC+1.
inline DateTimeOffset ChristmasEveMorning() {
    using namespace std::chrono;
    // The first member is UTC and the second the offset: 08:30 UTC with 60 minutes reads as 09:30
    // local time.
    return {sys_days{year{2026} / December / 24} + 8h + 30min, minutes(60)};
}

inline std::chrono::sys_seconds DaysAfter(const DateTimeOffset& start, int days) {
    return start.utc + std::chrono::days(days);
}

}  // namespace td::testing
