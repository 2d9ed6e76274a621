/*
 * Keeps the reminders in a JSON list on disk that the game edits and a separate run with
 * --deliver-reminders empties as they fall due. Every change reads the file, edits the list in
 * memory and replaces the whole file, so neither side relies on an old copy. Initialize must come
 * before CreateNotification, which hands out an id but stores nothing; a reminder exists once
 * Schedule has written it. InstallReminderTimer writes the systemd user units that start the
 * delivering run every quarter hour.
 */
#include "engagement/reminders/DesktopReminders.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"

namespace td {

namespace {

// ParseReminderList refuses any other number, so raising it drops the lists already on disk unless
// the parser also learns to read the old form.
constexpr int ListVersion = 1;

using Json = nlohmann::json;

// A missing field and one of the wrong type look the same to the caller, and nothing is converted:
// 5.0 and "5" both give no value.
std::optional<std::int64_t> IntegerField(const Json& entry, const char* name) {
    auto it = entry.find(name);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

std::optional<std::string> StringField(const Json& entry, const char* name) {
    auto it = entry.find(name);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// An entry as it was written, or none (and why) for anything else.
std::optional<ScheduledNotification> ReadEntry(const Json& entry, std::string& why) {
    if (!entry.is_object()) {
        why = "not an object";
        return std::nullopt;
    }
    auto id = IntegerField(entry, "id");
    auto due = IntegerField(entry, "due");
    auto offset = IntegerField(entry, "offsetMinutes");
    auto title = StringField(entry, "title");
    auto text = StringField(entry, "text");
    // Checked while still 64 bits wide, since the cast to int below would turn 4294967297 into 1.
    if (!id || *id <= 0 || *id > INT_MAX) {
        why = "no id above 0";
        return std::nullopt;
    }
    if (!due || !title || !text) {
        why = "no due time, title or text";
        return std::nullopt;
    }
    ScheduledNotification reminder;
    reminder.id = static_cast<int>(*id);
    // Channel and offset may be missing, unlike the fields checked above: the channel becomes
    // empty and the offset keeps its default. Neither affects when the reminder is due, because
    // that time is stored in UTC.
    reminder.channelId = StringField(entry, "channel").value_or("");
    reminder.title = *title;
    reminder.text = *text;
    reminder.deliveryTime.utc = std::chrono::sys_seconds(std::chrono::seconds(*due));
    // A day either side covers every real time zone.
    if (offset && *offset > -24 * 60 && *offset < 24 * 60) reminder.deliveryTime.offset = std::chrono::minutes(*offset);
    return reminder;
}

// Stable, so reminders due at the same second keep the order they had.
void SortByDueTime(std::vector<ScheduledNotification>& reminders) {
    std::stable_sort(reminders.begin(), reminders.end(), [](const auto& a, const auto& b) {
        return a.deliveryTime.utc < b.deliveryTime.utc;
    });
}

// True means the file now holds text, whether or not it had to be written. The flag is only ever
// set, never cleared, so several calls can share it and report whether any of them wrote.
bool WriteIfDifferent(const std::filesystem::path& path, const std::string& text, bool& changed) {
    FileRead current = ReadRegularFile(path.string(), MaxDataFileBytes);
    if (current.Ok() && current.bytes == text) return true;
    if (!WriteFileAtomically(path.string(), text)) return false;
    changed = true;
    return true;
}

}  // namespace

// --- the list file ---

std::filesystem::path ReminderListPath(const std::filesystem::path& dataDir) { return dataDir / ReminderListFileName; }

// The due time is written as UTC seconds and the offset in minutes beside it; ParseReminderList
// reads both back but ignores "local". Titles and texts must be valid UTF-8, since dump throws on
// anything else.
std::string FormatReminderList(const ReminderList& list) {
    Json reminders = Json::array();
    for (const auto& r : list.reminders) {
        reminders.push_back({{"id", r.id},
                             {"channel", r.channelId},
                             {"title", r.title},
                             {"text", r.text},
                             {"due", r.deliveryTime.utc.time_since_epoch().count()},
                             {"offsetMinutes", r.deliveryTime.offset.count()},
                             {"local", r.deliveryTime.ToString()}});  // for people reading the file
    }
    Json document = {{"version", ListVersion}, {"lastId", list.lastId}, {"reminders", reminders}};
    return document.dump(2) + "\n";
}

// Returns false only when the document as a whole can't be used; a bad entry is logged and skipped
// so that the others survive. The list is cleared first, so a failure never leaves old reminders
// in it.
bool ParseReminderList(const std::string& text, ReminderList& list, std::string& error) {
    list = {};
    // With exceptions switched off, broken text comes back as a discarded value instead of a
    // throw.
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!document.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // A missing version is an empty optional, which also differs from ListVersion, so such a file
    // is refused too.
    if (IntegerField(document, "version") != ListVersion) {
        error = "not version 1";
        return false;
    }
    auto reminders = document.find("reminders");
    if (reminders == document.end() || !reminders->is_array()) {
        error = "no list of reminders";
        return false;
    }
    auto lastId = IntegerField(document, "lastId").value_or(0);
    list.lastId = static_cast<int>(std::clamp<std::int64_t>(lastId, 0, INT_MAX));
    for (const auto& entry : *reminders) {
        std::string why;
        auto reminder = ReadEntry(entry, why);
        if (!reminder) {
            Log::Warning("Reminders: skipped an entry of the list: {}", why);
            continue;
        }
        // The first entry with an id wins. Cancel and Schedule look entries up by id, so an id
        // must not stand for two of them.
        auto same = std::find_if(list.reminders.begin(), list.reminders.end(),
                                 [&](const auto& r) { return r.id == reminder->id; });
        if (same != list.reminders.end()) {
            Log::Warning("Reminders: skipped a second entry #{}", reminder->id);
            continue;
        }
        // Repairs a lastId that is behind its entries: with lastId 3 and an entry #7 it becomes 7,
        // and the next new reminder gets 8.
        list.lastId = std::max(list.lastId, reminder->id);
        list.reminders.push_back(std::move(*reminder));
    }
    return true;
}

ReminderList ReadReminderList(const std::filesystem::path& dataDir) {
    const std::string path = ReminderListPath(dataDir).string();
    FileRead read = ReadRegularFile(path, MaxDataFileBytes);
    // Normal before the first reminder is scheduled, so it passes without a warning.
    if (read.status == ReadStatus::Missing) return {};
    if (!read.Ok()) {
        Log::Warning("Reminders: '{}' is refused ({}); starting from an empty list", path, read.reason);
        return {};
    }
    ReminderList list;
    std::string error;
    if (!ParseReminderList(read.bytes, list, error)) {
        Log::Warning("Reminders: '{}' is not a reminder list ({}); starting from an empty one", path, error);
        return {};
    }
    return list;
}

bool WriteReminderList(const std::filesystem::path& dataDir, const ReminderList& list) {
    return WriteFileAtomically(ReminderListPath(dataDir).string(), FormatReminderList(list));
}

// --- the notification manager over the file ---

DesktopNotificationManager::DesktopNotificationManager(std::filesystem::path dataDir) : _dataDir(std::move(dataDir)) {
    TD_ASSERT(!_dataDir.empty(), "give the reminders the game's data directory (AppOptions::dataDir)");
}

void DesktopNotificationManager::Initialize(const std::vector<NotificationChannel>& channels) {
    TD_ASSERT(!channels.empty(), "initialise the notification manager with at least one channel");
    // Replaces the earlier channels. The order matters, as CreateNotification puts each new
    // reminder on the first one.
    _channels = channels;
}

std::optional<ScheduledNotification> DesktopNotificationManager::CreateNotification() {
    TD_ASSERT(!_channels.empty(), "initialise the notification manager before creating notifications");
    std::error_code ec;
    // Schedule returns nothing, so the folder is made and checked here, where an empty result can
    // still tell the caller that reminders won't work.
    std::filesystem::create_directories(_dataDir, ec);
    if (ec || !std::filesystem::is_directory(_dataDir, ec)) {
        Log::Warning("Reminders: no place for reminders in '{}': {}", _dataDir.string(),
                     ec ? ec.message() : std::string("not a directory"));
        return std::nullopt;
    }
    const ReminderList list = ReadReminderList(_dataDir);
    // _lastIssued stands for an id that was handed out but may not be in the file yet, so two
    // calls in a row don't give the same one.
    auto inUse = [&](int id) {
        return id == _lastIssued ||
               std::any_of(list.reminders.begin(), list.reminders.end(), [id](const auto& r) { return r.id == id; });
    };
    // Past INT_MAX the ids start again from 1, skipping those still scheduled: never one id for two reminders.
    int id = std::max(list.lastId, _lastIssued);
    // With lastId 7 and _lastIssued 9 the new id is 10. After INT_MAX, with 1 and 2 still
    // scheduled, it is 3. Comparing before adding keeps the int from overflowing.
    do id = id >= INT_MAX ? 1 : id + 1;
    while (inUse(id));
    ScheduledNotification notification;
    notification.id = id;
    notification.channelId = _channels.front().id;
    _lastIssued = notification.id;
    return notification;
}

void DesktopNotificationManager::Schedule(const ScheduledNotification& notification) {
    TD_ASSERT(notification.id > 0, "schedule notifications made by CreateNotification");
    ReminderList list = ReadReminderList(_dataDir);
    // Scheduling an id again replaces its entry instead of adding a second one.
    std::erase_if(list.reminders, [&](const auto& r) { return r.id == notification.id; });
    list.reminders.push_back(notification);
    SortByDueTime(list.reminders);
    // Cancel doesn't lower this number, so the id of a cancelled reminder isn't given out again
    // straight away. Once the ids have wrapped it stays at INT_MAX, and each search then starts
    // from 1.
    list.lastId = std::max(list.lastId, notification.id);
    if (WriteReminderList(_dataDir, list))
        Log::Info("Reminders: #{} scheduled for {}", notification.id, notification.deliveryTime.ToString());
}

void DesktopNotificationManager::Cancel(int id) {
    ReminderList list = ReadReminderList(_dataDir);
    // An unknown id, such as a reminder already delivered, leaves the file unwritten.
    if (std::erase_if(list.reminders, [&](const auto& r) { return r.id == id; }) == 0) return;
    if (WriteReminderList(_dataDir, list)) Log::Info("Reminders: #{} cancelled", id);
}

// --- delivery ---

std::vector<std::string> NotifySendArguments(const ScheduledNotification& reminder) {
    // The "--" ends the options, so a title that starts with a dash is still shown as a title.
    // Title and text are separate arguments and pass through no shell, so they need no quoting.
    return {"notify-send", fmt::format("--app-name={}", NotifyAppName), "--", reminder.title, reminder.text};
}

// Takes the due reminders off the list and saves it before showing any, then puts back those that
// could not be shown. If the run is cut short in between, a reminder may be lost, but it isn't
// repeated every quarter hour. Returns how many were shown.
int DeliverDueReminders(const std::filesystem::path& dataDir, Clock now, Notifier notify) {
    ReminderList list = ReadReminderList(dataDir);
    const auto at = now();
    std::vector<ScheduledNotification> due;
    std::erase_if(list.reminders, [&](const ScheduledNotification& r) {
        // A reminder due at exactly this moment is shown. The clock was read once, so all entries
        // are compared with the same time.
        if (r.deliveryTime.utc > at) return false;
        due.push_back(r);
        return true;
    });
    if (due.empty()) return 0;
    // If the shorter list can't be saved, nothing is shown: the reminders are still in the file
    // and would otherwise appear again on each run.
    if (!WriteReminderList(dataDir, list)) {
        Log::Error("Reminders: can't take due reminders off '{}'; none shown", ReminderListPath(dataDir).string());
        return 0;
    }
    SortByDueTime(due);
    int shown = 0;
    std::vector<ScheduledNotification> failed;
    for (const auto& reminder : due) {
        if (notify(NotifySendArguments(reminder))) {
            ++shown;
            Log::Info("Reminders: showed #{} (due {})", reminder.id, reminder.deliveryTime.ToString());
        } else {
            Log::Warning("Reminders: could not show #{}; trying again next time", reminder.id);
            failed.push_back(reminder);
        }
    }
    if (!failed.empty()) {
        // Read again: the game may have changed the list while we showed the others.
        ReminderList current = ReadReminderList(dataDir);
        // An entry that has the same id by now was scheduled while the others were being shown, so
        // it is newer and is kept in place of the failed one.
        for (auto& reminder : failed)
            if (std::none_of(current.reminders.begin(), current.reminders.end(),
                             [&](const auto& r) { return r.id == reminder.id; }))
                current.reminders.push_back(std::move(reminder));
        SortByDueTime(current.reminders);
        WriteReminderList(dataDir, current);
    }
    return shown;
}

// An empty result means the arguments don't ask for a delivery and the program should start as
// usual. Otherwise the number is the exit code: 2 for arguments it doesn't take, and 0 after a
// delivery run, even when nothing was due or some reminders failed.
std::optional<int> RunReminderCommand(const std::vector<std::string>& args, Notifier notify) {
    if (std::find(args.begin(), args.end(), "--deliver-reminders") == args.end()) return std::nullopt;
    std::string dataDir;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--deliver-reminders") continue;
        // A --data-dir without a folder after it doesn't match here and ends in the error below.
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            dataDir = args[++i];
            continue;
        }
        Log::Error("Reminders: --deliver-reminders takes only --data-dir DIR, not '{}'", args[i]);
        return 2;
    }
    if (dataDir.empty()) dataDir = DefaultDataDir();
    DeliverDueReminders(dataDir, [] { return std::chrono::system_clock::now(); }, std::move(notify));
    return 0;
}

// --- the timer units ---

std::string QuoteSystemdWord(const std::string& word, bool isProgram) {
    // Wraps one word for an ExecStart line, so that spaces don't split it and systemd doesn't
    // expand anything in it: /a b/50% becomes "/a b/50%%".
    std::string quoted = "\"";
    // Unsigned, so the bytes of UTF-8 letters count as 0x80 and above and pass through; as signed
    // characters they would be negative and be escaped as control characters.
    for (unsigned char c : word) {
        switch (c) {
            case '\\': quoted += "\\\\"; break;
            case '"': quoted += "\\\""; break;
            case '%': quoted += "%%"; break;
            // In an argument systemd reads $$ as one dollar sign. It doesn't expand variables in
            // the program's path, so doubling the sign there would name another file.
            case '$': quoted += isProgram ? "$" : "$$"; break;
            case '\n': quoted += "\\n"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) quoted += fmt::format("\\x{:02x}", c);
                else quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// Once the program is removed (the package's files go, the user's units stay) the timer then
// skips quietly instead of failing every quarter hour. A path systemd would read otherwise gets none.
std::string ProgramCondition(const std::filesystem::path& program) {
    const std::string path = program.string();
    const bool plain = path.starts_with('/') && !path.ends_with(' ') &&
                       std::none_of(path.begin(), path.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; });
    if (!plain) return "";
    std::string escaped;
    // The condition takes the rest of the line as the path, without quoting, so spaces stay as
    // they are and only the specifier sign needs doubling.
    for (char c : path) escaped += c == '%' ? std::string("%%") : std::string(1, c);
    return "ConditionPathExists=" + escaped + "\n";
}

// Both paths must already be absolute, which InstallReminderTimer sees to. As a oneshot service
// the unit counts as starting until the run ends, so the timer doesn't start a second delivery
// beside a slow one.
std::string ReminderServiceUnitText(const ReminderTimerSetup& setup) {
    return fmt::format(
        "# Written by Tumbledew: shows its reminders that are due. The game rewrites it when it moves.\n"
        "[Unit]\n"
        "Description=Tumbledew reminders\n"
        "{}"
        "\n"
        "[Service]\n"
        "Type=oneshot\n"
        "ExecStart={} --deliver-reminders --data-dir {}\n",
        ProgramCondition(setup.executable), QuoteSystemdWord(setup.executable.string(), true),
        QuoteSystemdWord(setup.dataDir.string()));
}

// The calendar rule fires at minutes 0, 15, 30 and 45, so a reminder due at 10:01 appears at about
// 10:15. Persistent makes up for a run missed while the timer was inactive, for instance with the
// computer off.
std::string ReminderTimerUnitText() {
    return "# Written by Tumbledew: looks for due reminders every quarter hour.\n"
           "[Unit]\n"
           "Description=Tumbledew reminders, every quarter hour\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=*:0/15\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

// Can be called at every start: when both units and the link are already right it returns
// Unchanged and runs no command. Installed means something was written, even if the timer could
// not be started yet.
TimerInstall InstallReminderTimer(const ReminderTimerSetup& setup, const CommandRunner& activate) {
    if (setup.unitDirectory.empty() || setup.executable.empty() || setup.dataDir.empty()) {
        Log::Warning("Reminders: no reminder timer: the unit folder, the program or the data folder is unknown");
        return TimerInstall::Failed;
    }
    std::error_code ec;
    ReminderTimerSetup absolute = setup;
    // The service won't run in the game's working directory, so relative paths are resolved now,
    // before they go into the unit.
    absolute.executable = std::filesystem::absolute(setup.executable, ec);
    absolute.dataDir = std::filesystem::absolute(setup.dataDir, ec);
    if (ec) {
        Log::Warning("Reminders: no reminder timer: {}", ec.message());
        return TimerInstall::Failed;
    }
    const std::string base = ReminderUnitName;
    const auto timerPath = setup.unitDirectory / (base + ".timer");
    bool changed = false;
    // The service goes first and a failure stops there, so a new timer isn't written without the
    // service it starts. Both calls share one flag.
    if (!WriteIfDifferent(setup.unitDirectory / (base + ".service"), ReminderServiceUnitText(absolute), changed) ||
        !WriteIfDifferent(timerPath, ReminderTimerUnitText(), changed))
        return TimerInstall::Failed;

    // What "systemctl --user enable" does, so the timer also starts at the next login.
    const auto wants = setup.unitDirectory / "timers.target.wants";
    const auto link = wants / (base + ".timer");
    // A link that points to another place, such as an earlier unit folder, is replaced as well as
    // a missing one.
    if (!std::filesystem::is_symlink(link, ec) || std::filesystem::read_symlink(link, ec) != timerPath) {
        std::filesystem::create_directories(wants, ec);
        std::filesystem::remove(link, ec);
        // Only this last result is checked, which is enough: without the folder, or with the old
        // link still there, creating the link fails too.
        std::filesystem::create_symlink(timerPath, link, ec);
        if (ec) {
            Log::Warning("Reminders: could not enable the reminder timer ('{}': {})", link.string(), ec.message());
            return TimerInstall::Failed;
        }
        changed = true;
    }
    if (!changed) return TimerInstall::Unchanged;
    Log::Info("Reminders: timer written to '{}'", timerPath.string());
    // The reload comes first so that systemd knows the new files when it is told to start the
    // timer. A failure here only warns, because the link above already covers the next login.
    if (activate && !activate({{"systemctl", "--user", "daemon-reload"},
                               {"systemctl", "--user", "start", base + ".timer"}}))
        Log::Warning("Reminders: could not start the reminder timer now; it starts at the next login");
    return TimerInstall::Installed;
}

}  // namespace td
