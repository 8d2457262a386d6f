/* tarvex_bench_startup: launches a program on the X display in $DISPLAY and times how long it
 * takes until its first top-level window is mapped (shown), then reads its memory.
 *
 *   tarvex_bench_startup PROGRAM [SETTLE_MS]
 *
 * It watches the root window for MapNotify (SubstructureNotifyMask) before it forks, so the
 * moment is seen as an event, not found by polling; a mapped window counts when its _NET_WM_PID
 * is the child's. SETTLE_MS (default 300) later it reads VmRSS and VmHWM of the child from /proc,
 * then ends it with SIGTERM. Prints mapped_ns, rss_kib, hwm_kib, title. Exit status 0 when the
 * window was shown within 30 s. */

#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long window_pid(Display* d, Window w)
{
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        pid = (long)*(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

static long status_kib(pid_t pid, const char* key)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    long v = -1;
    if (!f) return -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, strlen(key)) == 0) v = atol(line + strlen(key) + 1);
    fclose(f);
    return v;
}

/* Windows may be reported before Qt has set their properties; errors for windows gone are ignored. */
static int ignore_errors(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM [SETTLE_MS]\n", argv[0]);
        return 2;
    }
    int settle_ms = argc > 2 ? atoi(argv[2]) : 300;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    long long t0 = now_ns();
    pid_t pid = fork();
    if (pid == 0) {
        execl(argv[1], argv[1], (char*)NULL);
        _exit(127);
    }
    if (pid < 0) return 2;

    long long mapped = -1;
    Window shown = 0;
    int fd = ConnectionNumber(d);
    while (mapped < 0 && now_ns() - t0 < 30000000000LL) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != MapNotify || mapped >= 0) continue;
            long long t = now_ns();
            if (window_pid(d, ev.xmap.window) == (long)pid) {
                mapped = t - t0;
                shown = ev.xmap.window;
            }
        }
        if (mapped >= 0) break;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "the program ended before it showed a window\n");
            return 1;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv = {0, 20000};
        select(fd + 1, &set, NULL, NULL, &tv);
    }

    char title[256] = "";
    if (mapped >= 0) {
        usleep((useconds_t)settle_ms * 1000);
        XTextProperty tp;
        Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
        if (XGetTextProperty(d, shown, &tp, netName) && tp.value) {
            snprintf(title, sizeof title, "%s", (const char*)tp.value);
            XFree(tp.value);
        }
    }
    long rss = status_kib(pid, "VmRSS:");
    long hwm = status_kib(pid, "VmHWM:");
    kill(pid, SIGTERM);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    XCloseDisplay(d);
    printf("mapped_ns=%lld\nrss_kib=%ld\nhwm_kib=%ld\ntitle=%s\n", mapped, rss, hwm, title);
    return mapped >= 0 ? 0 : 1;
}
