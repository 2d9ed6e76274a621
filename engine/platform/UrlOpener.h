#pragma once
// Hands a web address to the desktop's opener (xdg-open, started directly: an argument array,
// never a shell) and tells, a few frames later, whether it opened. SDL's own opener reports
// success even when xdg-open fails, so a link out would count a page that never showed.
#include <string>

#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

struct UrlOpenerOptions {
    std::string program = "xdg-open";  // looked up on PATH
    // An opener still running by then has started a browser in the foreground: that is success.
    double patienceSeconds = 5;
};

// Cold: each subscription starts the opener once and polls it on the scheduler, never blocking a
// frame; yields once (false if it could not start or exited with a failure) and completes.
Observable<bool> OpenUrlWithDesktop(const std::string& url, FrameScheduler& scheduler, UrlOpenerOptions options = {});

}  // namespace td
