/*
 * Spawns the desktop's opener as a child process and reports its outcome as true or false. Each
 * subscription starts one child, then polls it every frame with a non-blocking waitpid until it
 * ends or the deadline passes. A shared flag tells the teardown whether the child still has to be
 * collected. The scheduler is held by reference, so it must outlive the subscription.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace td {

Observable<bool> OpenUrlWithDesktop(const std::string& url, FrameScheduler& scheduler, UrlOpenerOptions options) {
    return Observable<bool>([url, &scheduler, options](const SinkPtr<bool>& out) {
        std::vector<char*> argv{const_cast<char*>(options.program.c_str()), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        // The error comes back as the return value, not through errno.
        if (int error = posix_spawnp(&pid, options.program.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
            Log::Warning("Engine: can't start '{}': {}", options.program, std::strerror(error));
            out->Next(false);
            out->Completed();
            return;
        }
        const double deadline = scheduler.Now() + options.patienceSeconds;
        auto reaped = std::make_shared<bool>(false);
        auto frames = std::make_shared<Subscription>();
        *frames = scheduler.OnFrame([out, pid, deadline, &scheduler, reaped, program = options.program](double) {
            if (*reaped) return;
            int status = 0;
            // Gives 0 while the child runs, its pid once it has ended, and -1 on error, which
            // counts as not opened.
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == 0 && scheduler.Now() < deadline) return;
            *reaped = done != 0;
            bool opened = done == 0 || (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
            if (!opened) Log::Warning("Engine: '{}' could not open the page (status {})", program, status);
            out->Next(opened);
            out->Completed();
        });
        out->SetUpstream(Subscription([frames, pid, reaped] {
            frames->Dispose();
            if (!*reaped) waitpid(pid, nullptr, WNOHANG);  // one last look; a browser left running is reaped with us
        }));
    });
}

}  // namespace td
