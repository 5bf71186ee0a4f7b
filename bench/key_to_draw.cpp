// Key-to-drawing on a live X display: sends keys through XTest to the window
// that has the focus and times, for each, the moment the first drawing of
// some size reaches the screen (an XDamage report on the root window).
// Used by bench/typing_vs_geany.sh; built by it:
//   g++ -O2 -o key_to_draw bench/key_to_draw.cpp -lX11 -lXdamage -lXfixes -lXtst
// (Debian: libx11-dev libxdamage-dev libxfixes-dev libxtst-dev).
//
//   key_to_draw [-q quiet-ms] [-t timeout-ms] [-m max-quiet-wait-ms] count keysym...
//   key_to_draw -b pid [-t timeout-ms]
//
// Before each key the screen has to stay still for quiet-ms (at most
// max-quiet-wait-ms, so a blinking caret elsewhere cannot hold it up); the
// keys go round the list given (a keysym name, "shift+name" or "ctrl+name").
// Prints one line per key: milliseconds, or "timeout".
// Damage narrower or lower than 5 pixels (a caret blinking) does not count.
// With -b, the time until the main thread of process pid first rests for
// 30 ms (its run time in /proc does not grow: it waits in its event loop) is
// printed: right after a window shows, how long its program stays deaf.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Key {
    KeyCode code = 0;
    KeyCode modifier = 0; // 0 for none
};

Display* g_dpy = nullptr;
int g_damageEvent = 0;

// Waits up to `ms` for a damage report of some size; true when one came.
// Every queued event is read, so reports of one drawing are used up together.
bool WaitDamage(double ms)
{
    const double until = NowMs() + ms;
    for (;;) {
        while (XPending(g_dpy)) {
            XEvent ev;
            XNextEvent(g_dpy, &ev);
            if (ev.type == g_damageEvent + XDamageNotify) {
                const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
                if (d->area.width >= 5 && d->area.height >= 5)
                    return true;
            }
        }
        const double left = until - NowMs();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(g_dpy), POLLIN, 0};
        poll(&p, 1, int(left) + 1);
    }
}

Key Parse(const std::string& written)
{
    Key k;
    std::string name = written;
    const auto plus = written.find('+');
    if (plus != std::string::npos) {
        const std::string mod = written.substr(0, plus);
        name = written.substr(plus + 1);
        k.modifier = XKeysymToKeycode(g_dpy, mod == "ctrl" ? XK_Control_L : XK_Shift_L);
    }
    const KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol) {
        std::fprintf(stderr, "unknown key %s\n", written.c_str());
        std::exit(2);
    }
    k.code = XKeysymToKeycode(g_dpy, sym);
    return k;
}

// Nanoseconds the thread has run so far, or -1 when it is gone.
long long RunTime(long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/schedstat", pid, pid);
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    long long ns = -1;
    if (std::fscanf(f, "%lld", &ns) != 1)
        ns = -1;
    std::fclose(f);
    return ns;
}

int UntilIdle(long pid, double timeout)
{
    const double t0 = NowMs();
    long long last = RunTime(pid);
    double stillSince = t0;
    while (last >= 0 && NowMs() - t0 < timeout) {
        usleep(2000);
        const long long now = RunTime(pid);
        if (now != last) {
            last = now;
            stillSince = NowMs();
        } else if (NowMs() - stillSince >= 30) {
            std::printf("%.2f\n", stillSince - t0);
            return 0;
        }
    }
    std::printf("timeout\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    double quiet = 150, timeout = 60000, maxQuietWait = 2000;
    long idlePid = 0;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (!std::strcmp(argv[i], "-q"))
            quiet = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "-t"))
            timeout = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "-m"))
            maxQuietWait = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "-b"))
            idlePid = std::atol(argv[i + 1]);
    }
    if (idlePid)
        return UntilIdle(idlePid, timeout);
    if (argc - i < 2) {
        std::fprintf(stderr, "usage: %s [-q quiet-ms] [-t timeout-ms] [-m max-quiet-wait-ms] count keysym...\n",
                     argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[i++]);
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int damageError = 0, major = 0, minor = 0, evBase = 0, errBase = 0;
    if (!XDamageQueryExtension(g_dpy, &g_damageEvent, &damageError)
        || !XTestQueryExtension(g_dpy, &evBase, &errBase, &major, &minor)) {
        std::fprintf(stderr, "the display has no DAMAGE or XTEST\n");
        return 1;
    }
    std::vector<Key> keys;
    for (; i < argc; ++i)
        keys.push_back(Parse(argv[i]));
    XDamageCreate(g_dpy, DefaultRootWindow(g_dpy), XDamageReportRawRectangles);
    XSync(g_dpy, False);

    for (int n = 0; n < count; ++n) {
        // A still screen first: what the last key started has been drawn.
        const double waitUntil = NowMs() + maxQuietWait;
        while (NowMs() < waitUntil && WaitDamage(quiet)) {
        }
        const Key& k = keys[size_t(n) % keys.size()];
        const double t0 = NowMs();
        if (k.modifier)
            XTestFakeKeyEvent(g_dpy, k.modifier, True, CurrentTime);
        XTestFakeKeyEvent(g_dpy, k.code, True, CurrentTime);
        XTestFakeKeyEvent(g_dpy, k.code, False, CurrentTime);
        if (k.modifier)
            XTestFakeKeyEvent(g_dpy, k.modifier, False, CurrentTime);
        XFlush(g_dpy);
        if (WaitDamage(timeout))
            std::printf("%.2f\n", NowMs() - t0);
        else
            std::printf("timeout\n");
        std::fflush(stdout);
    }
    XCloseDisplay(g_dpy);
    return 0;
}
