// The POSIX side of the desktop reminders, alone in this file so the browser build can swap it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engagement/reminders/DesktopReminders.h"
#include "engine/core/Log.h"

// POSIX leaves it to the program to declare this variable. RunNotifySend passes it on, so the
// child runs with this process's environment.
extern char** environ;

namespace td {

namespace {

// Asks for the offset at the given instant, not today's, so daylight saving is counted: a zone one
// hour ahead in winter and two in summer gives 60 or 120. A time that can't be converted is
// treated as UTC.
std::chrono::minutes OffsetAt(std::chrono::sys_seconds instant) {
    const std::time_t t = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::chrono::minutes(0);
    return std::chrono::minutes(local.tm_gmtoff / 60);
}

// argv for exec: pointers into the strings, ending in null. Built before any fork.
std::vector<char*> ExecArguments(const std::vector<std::string>& args) {
    // The pointers belong to args, which must stay alive and unchanged until exec. The const_cast
    // only suits exec's signature.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Retries when a signal interrupts the wait. The result is the raw wait status, so an exit code of
// 1 arrives as 256 on Linux; -1 means the wait itself failed.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace

DateTimeOffset LocalNow() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return {now, OffsetAt(now)};
}

DateTimeOffset ToDeviceLocal(DateTimeOffset time) { return {time.utc, OffsetAt(time.utc)}; }

bool RunNotifySend(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    auto args = ExecArguments(argv);
    pid_t pid = 0;
    // Returns its error instead of setting errno. A program that can't be run may also show up as
    // a child that exits with 127, which the status check below catches.
    const int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        Log::Warning("Reminders: can't run {}: {}", argv[0], std::strerror(error));
        return false;
    }
    const int status = WaitFor(pid);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warning("Reminders: {} failed (status {})", argv[0], status);
        return false;
    }
    return true;
}

bool StartDetached(const std::vector<std::vector<std::string>>& commands) {
    if (commands.empty()) return true;
    // Filled before the fork, so the children have nothing to allocate. An empty command is
    // refused here, before any command has started.
    std::vector<std::vector<char*>> argvs;
    for (const auto& command : commands) {
        if (command.empty()) return false;
        argvs.push_back(ExecArguments(command));
    }
    // Two forks: the middle process ends at once, so the game never waits for the commands and
    // never collects their exits; init adopts the runner.
    const pid_t middle = fork();
    if (middle < 0) {
        Log::Warning("Reminders: can't start {}: {}", commands.front().front(), std::strerror(errno));
        return false;
    }
    if (middle == 0) {
        // A session of its own detaches the commands from the game's terminal.
        setsid();
        if (fork() != 0) _exit(0);
        // Runs all but the last command in turn, waiting for each and going on even if it fails;
        // the last one replaces the runner itself. The children leave with _exit, so the game's
        // exit handlers and copied output buffers don't run a second time.
        for (size_t i = 0; i + 1 < argvs.size(); ++i) {
            const pid_t step = fork();
            if (step == 0) {
                execvp(argvs[i][0], argvs[i].data());
                _exit(127);
            }
            if (step > 0) WaitFor(step);
        }
        execvp(argvs.back()[0], argvs.back().data());
        _exit(127);
    }
    // Collects the middle process, which would otherwise stay a zombie. The result true says the
    // commands were handed over, not that they succeeded.
    WaitFor(middle);
    return true;
}

// A relative XDG_CONFIG_HOME is ignored: "/cfg" gives /cfg/systemd/user, but "cfg" falls back to
// .config under home. With neither usable the path is empty, which InstallReminderTimer refuses.
std::filesystem::path UserUnitDirectory(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome && *xdgConfigHome == '/') return std::filesystem::path(xdgConfigHome) / "systemd" / "user";
    if (home && *home) return std::filesystem::path(home) / ".config" / "systemd" / "user";
    return {};
}

std::filesystem::path UserUnitDirectory() {
    return UserUnitDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// Relies on Linux's /proc; where the link can't be read the path is empty and no timer is
// installed.
std::filesystem::path CurrentExecutable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

}  // namespace td
