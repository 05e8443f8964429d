// First-paint driver: starts the native program on a fresh Xvfb and measures,
// from the fork, when its window is created, mapped, and shows its first
// title (set right after the first paint), as medians over several starts on
// a small and a large screen. Each start gets a new server: an X server
// writes its screen memory for the first time when something is first drawn
// there, and that first write is what a large window pays for at start-up.
// The same starts on a screen drawn over once beforehand show the program's
// own share, and the server's first clear of an area of the client's size,
// with no program at all, shows the server's. Starts under bspwm, which maps
// a window as it is with no frame told, show that the program does not wait
// for a frame that never comes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop.h"
#include "session.h"

namespace {

using Clock = std::chrono::steady_clock;
using x11test::Process;
using x11test::ServerOptions;
using x11test::XServer;

constexpr int kStarts = 7;

struct ScreenSize {
    int width;
    int height;
};

struct Start {
    double created = 0;
    double mapped = 0;
    double titled = 0;
};

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

ServerOptions OptionsFor(const ScreenSize& screen)
{
    ServerOptions options;
    options.width = screen.width;
    options.height = screen.height;
    return options;
}

// Draws over the whole screen once, as a desktop's background would have.
void DrawScreen(Display* display, const ScreenSize& screen)
{
    GC gc = XCreateGC(display, DefaultRootWindow(display), 0, nullptr);
    XFillRectangle(display, DefaultRootWindow(display), gc, 0, 0,
                   static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height));
    XFreeGC(display, gc);
    XSync(display, False);
}

// One start of the program, ended with Escape once its title shows.
Start MeasureStart(const char* programPath, const ScreenSize& screen, bool drawnBefore,
                   x11test::Manager manager)
{
    XServer server(OptionsFor(screen));
    const x11test::WindowManager running(server, manager);
    Display* display = server.display();
    if (drawnBefore) {
        DrawScreen(display, screen);
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const Atom wmName = XInternAtom(display, "WM_NAME", False);

    Start start;
    const Clock::time_point forked = Clock::now();
    Process program({programPath}, server.name());
    Window window = None;
    while (start.titled == 0 || start.mapped == 0) {
        XEvent event;
        XNextEvent(display, &event);
        const Clock::time_point now = Clock::now();
        if (event.type == CreateNotify && window == None) {
            window = event.xcreatewindow.window;
            start.created = Milliseconds(forked, now);
            XSelectInput(display, window, PropertyChangeMask);
            // A fast start may have set its title before that took effect.
            if (!x11test::ReadProperty(display, window, "WM_NAME").empty()) {
                start.titled = Milliseconds(forked, Clock::now());
            }
        } else if (event.type == MapNotify && event.xmap.window == window) {
            start.mapped = Milliseconds(forked, now);
        } else if (event.type == PropertyNotify && event.xproperty.window == window &&
                   event.xproperty.atom == wmName &&
                   !x11test::ReadProperty(display, window, "WM_NAME").empty()) {
            start.titled = Milliseconds(forked, now);
        }
    }
    x11test::SendKey(display, window, XK_Escape, 0);
    program.WaitForExit();
    return start;
}

// The server's first clear of an area, on a fresh screen, with no program.
double MeasureFirstClear(const ScreenSize& screen, int width, int height)
{
    XServer server(OptionsFor(screen));
    Display* display = server.display();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                              static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0);
    XSetWindowBackgroundPixmap(display, window, None);  // mapping draws nothing
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSync(display, False);
    const Clock::time_point before = Clock::now();
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XSync(display, False);
    const double cleared = Milliseconds(before, Clock::now());
    XFreeGC(display, gc);
    return cleared;
}

void Report(const char* programPath, const ScreenSize& screen, bool drawnBefore,
            x11test::Manager manager = x11test::Manager::kNone)
{
    std::vector<double> created;
    std::vector<double> mapped;
    std::vector<double> titled;
    created.reserve(kStarts);
    mapped.reserve(kStarts);
    titled.reserve(kStarts);
    for (int i = 0; i < kStarts; ++i) {
        const Start start = MeasureStart(programPath, screen, drawnBefore, manager);
        created.push_back(start.created);
        mapped.push_back(start.mapped);
        titled.push_back(start.titled);
    }
    char label[64];
    std::snprintf(label, sizeof label, "%d x %d, %s", screen.width, screen.height,
                  manager != x11test::Manager::kNone ? x11test::NameOf(manager)
                  : drawnBefore                      ? "drawn before"
                                                     : "fresh");
    std::printf("%-28s %10.1f %10.1f %10.1f\n", label, Median(created), Median(mapped),
                Median(titled));
}

}  // namespace

// Usage: first_paint [program], by default the native build next to it.
int main(int argc, char** argv)
{
    const char* programPath = argc > 1 ? argv[1] : WYRENO_PATH;
    const ScreenSize screens[] = {{1280, 1024}, {4096, 4096}};
    std::printf("program starts, medians of %d, ms from the fork\n", kStarts);
    std::printf("%-28s %10s %10s %10s\n", "screen", "created", "mapped", "first title");
    for (const ScreenSize& screen : screens) {
        Report(programPath, screen, false);
        Report(programPath, screen, true);
    }
    Report(programPath, screens[0], false, x11test::Manager::kBspwm);
    std::printf("\nthe X server's first clear of a client-sized area, no program, medians of %d\n",
                kStarts);
    for (const ScreenSize& screen : screens) {
        std::vector<double> cleared;
        cleared.reserve(kStarts);
        const int side = screen.height - 27;  // the client of the classic frame
        for (int i = 0; i < kStarts; ++i) {
            cleared.push_back(MeasureFirstClear(screen, side, side));
        }
        std::printf("%d x %d: %d x %d in %.1f ms\n", screen.width, screen.height, side, side,
                    Median(cleared));
    }
    return 0;
}
