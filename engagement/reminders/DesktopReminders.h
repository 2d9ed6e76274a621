#pragma once
// Reminders on a Linux desktop without a daemon of our own. The schedule is a small JSON file in
// the data directory; a systemd user timer runs "tumbledew --deliver-reminders" every 15 minutes,
// which shows each due reminder once through notify-send and takes it off the list. So reminders
// appear at their time (to the quarter hour) whether or not the game is running.
//
// Sections: the list file; the notification manager over it; delivery; the timer units; the
// platform calls (DesktopPlatform.cpp, the only file here that uses POSIX).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engagement/reminders/LocalPush.h"

namespace td {

// --- the list file ---

inline constexpr const char* ReminderListFileName = "reminders.json";

struct ReminderList {
    int lastId = 0;  // ids are never handed out twice, even after their reminders are gone
    std::vector<ScheduledNotification> reminders;
};

std::filesystem::path ReminderListPath(const std::filesystem::path& dataDir);
std::string FormatReminderList(const ReminderList& list);
// False with a short reason for anything that is not a list file; entries that are not reminders
// are skipped with a warning.
bool ParseReminderList(const std::string& text, ReminderList& list, std::string& error);
// A missing file is an empty list; a corrupt one is logged and read as empty.
ReminderList ReadReminderList(const std::filesystem::path& dataDir);
bool WriteReminderList(const std::filesystem::path& dataDir, const ReminderList& list);

// --- the notification manager over the file ---

// Reads the file again before every change, so the delivery command's removals are never undone.
class DesktopNotificationManager final : public INotificationManager {
public:
    explicit DesktopNotificationManager(std::filesystem::path dataDir);

    void Initialize(const std::vector<NotificationChannel>& channels) override;
    // None when the data directory cannot be made.
    std::optional<ScheduledNotification> CreateNotification() override;
    void Schedule(const ScheduledNotification& notification) override;
    void Cancel(int id) override;

    const std::vector<NotificationChannel>& Channels() const { return _channels; }

private:
    std::filesystem::path _dataDir;
    std::vector<NotificationChannel> _channels;
    int _lastIssued = 0;
};

// --- delivery ---

using Clock = std::function<std::chrono::system_clock::time_point()>;
// Shows one notification from an argument vector (argv[0] is the program); true when shown.
using Notifier = std::function<bool(const std::vector<std::string>& argv)>;

inline constexpr const char* NotifyAppName = "Tumbledew";

// notify-send's arguments for one reminder; "--" keeps a title that starts with '-' a title.
std::vector<std::string> NotifySendArguments(const ScheduledNotification& reminder);

// Shows every reminder due by now(), earliest first, and takes it off the list. It is taken off
// before it is shown, so a list that cannot be written shows nothing rather than the same reminder
// every quarter hour; one the notifier fails to show goes back on for the next run. Returns how
// many were shown.
int DeliverDueReminders(const std::filesystem::path& dataDir, Clock now, Notifier notify);

// "--deliver-reminders [--data-dir DIR]": runs the delivery and gives the process's exit code;
// none when args (without the program name) are not this command.
std::optional<int> RunReminderCommand(const std::vector<std::string>& args, Notifier notify);

// --- the timer units ---

inline constexpr const char* ReminderUnitName = "tumbledew-reminders";

struct ReminderTimerSetup {
    std::filesystem::path unitDirectory;  // UserUnitDirectory()
    std::filesystem::path executable;     // the game's program, CurrentExecutable()
    std::filesystem::path dataDir;
};

// One ExecStart word, quoted for systemd: in double quotes with \ and " escaped and % doubled; $
// is doubled too except in the program's own path, which systemd takes without variables.
std::string QuoteSystemdWord(const std::string& word, bool isProgram = false);
std::string ReminderServiceUnitText(const ReminderTimerSetup& setup);
std::string ReminderTimerUnitText();

// Runs the commands one after another without waiting for them.
using CommandRunner = std::function<bool(const std::vector<std::vector<std::string>>& commands)>;

enum class TimerInstall { Unchanged, Installed, Failed };

// Writes <unit directory>/tumbledew-reminders.{service,timer} and enables the timer (the link in
// timers.target.wants). Only when something changed does it ask systemd, through `activate`, to
// reload and start the timer now. Files that already say the same are left alone.
TimerInstall InstallReminderTimer(const ReminderTimerSetup& setup, const CommandRunner& activate);

// --- the platform (DesktopPlatform.cpp) ---

// Runs notify-send with argv (no shell) and waits for it; for the delivery command only.
bool RunNotifySend(const std::vector<std::string>& argv);
// Starts the commands in a detached process that runs them in order; returns at once.
bool StartDetached(const std::vector<std::vector<std::string>>& commands);
// $XDG_CONFIG_HOME/systemd/user, else $HOME/.config/systemd/user; empty when neither is set.
std::filesystem::path UserUnitDirectory(const char* xdgConfigHome, const char* home);
std::filesystem::path UserUnitDirectory();
// The running program's file (empty when it cannot be told).
std::filesystem::path CurrentExecutable();

}  // namespace td
