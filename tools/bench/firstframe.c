// Starts a program on an X display and tells when its window is mapped and when it first shows a
// picture: the window's pixels, sampled on a grid every 2 ms, are no longer all one colour. Prints
// one JSON line (with the CPU time the program spent up to its first picture) and leaves the program running (its pid is in the line) for further measurement.
//   firstframe TIMEOUT_SECONDS PROGRAM [ARGS...]
// Needs a display whose root window is one colour behind the program's (Xvfb -br).
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int IgnoreErrors(Display* display, XErrorEvent* event) {
    (void)display;
    (void)event;
    return 0;  // a window may vanish between the query and the read
}

// The largest viewable top-level window, or 0.
static Window Largest(Display* display, Window root, XWindowAttributes* out) {
    Window parent, *children = NULL, best = 0;
    unsigned int count = 0;
    long bestArea = 100 * 100;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        if ((long)a.width * a.height > bestArea) {
            bestArea = (long)a.width * a.height;
            best = children[i];
            *out = a;
        }
    }
    if (children) XFree(children);
    return best;
}

static int ShowsAPicture(Display* display, Window root, const XWindowAttributes* a) {
    XImage* image = XGetImage(display, root, a->x, a->y, (unsigned)a->width, (unsigned)a->height, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long first = XGetPixel(image, 0, 0);
    int differing = 0;
    for (int y = 0; y < a->height && differing < 16; y += 8)
        for (int x = 0; x < a->width && differing < 16; x += 8)
            if (XGetPixel(image, x, y) != first) ++differing;
    XDestroyImage(image);
    return differing >= 16;
}

// User and system CPU of the process so far, in ms: unlike the wall time, not swayed by a busy machine.
static double CpuMs(pid_t pid) {
    char path[64], text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    char* after = strrchr(text, ')');
    unsigned long user = 0, system = 0;
    if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) return -1;
    return (double)(user + system) * 1e3 / (double)sysconf(_SC_CLK_TCK);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: firstframe TIMEOUT_SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    double timeout = atof(argv[1]) * 1e3;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "firstframe: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(display);
    double start = NowMs();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(2, 1);  // our output is the one JSON line
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double mapped = -1, shown = -1, cpu = -1;
    while (NowMs() - start < timeout) {
        XWindowAttributes a = {0};
        if (Largest(display, root, &a)) {
            if (mapped < 0) mapped = NowMs() - start;
            if (ShowsAPicture(display, root, &a)) {
                shown = NowMs() - start;
                cpu = CpuMs(pid);
                break;
            }
        }
        nanosleep(&(struct timespec){0, 2000000}, NULL);
    }
    printf("{\"pid\": %d, \"mapped_ms\": %.1f, \"first_frame_ms\": %.1f, \"cpu_ms_to_first_frame\": %.1f}\n", (int)pid,
           mapped, shown, cpu);
    XCloseDisplay(display);
    return shown < 0;
}
