// The primary monitor, from RandR 1.5's monitors, else Xinerama's heads,
// else the whole screen.
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "x11/desktop.h"

namespace winlite::x11 {
namespace {

// Finds the primary monitor's rectangle by trying RandR's monitor list, then Xinerama's heads, and
// keeps the whole screen when neither answers. Each helper writes the rectangle only when it
// returns true, so PrimaryMonitor can preset the screen's size and let them overwrite it.
constexpr int kMonitorsMajor = 1;  // RandR 1.5 introduced monitors
constexpr int kMonitorsMinor = 5;

RECT RectOf(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

bool RandrPrimary(::Display* display, ::Window root, RECT* monitor)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // A server below 1.5 (1.4, say) has no monitor list, so Xinerama is tried next.
    if (XRRQueryExtension(display, &eventBase, &errorBase) == False ||
        XRRQueryVersion(display, &major, &minor) == 0 ||
        (major < kMonitorsMajor || (major == kMonitorsMajor && minor < kMonitorsMinor))) {
        return false;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (monitors == nullptr) {
        return false;
    }
    int chosen = -1;
    // The first monitor with a positive size is taken, then replaced only by a primary one while
    // the chosen one is not primary: of a zero-sized primary, a plain A and a primary B, B wins.
    for (int i = 0; i < count; ++i) {
        if (monitors[i].width > 0 && monitors[i].height > 0 &&
            (chosen < 0 || (monitors[i].primary != 0 && monitors[chosen].primary == 0))) {
            chosen = i;
        }
    }
    if (chosen >= 0) {
        const XRRMonitorInfo& info = monitors[chosen];
        *monitor = RectOf(info.x, info.y, info.width, info.height);
    }
    // Freed whether or not a monitor was chosen.
    XRRFreeMonitors(monitors);
    return chosen >= 0;
}

// Xinerama has no primary head; its first is the one desktops treat so.
bool XineramaFirst(::Display* display, RECT* monitor)
{
    int eventBase = 0;
    int errorBase = 0;
    if (XineramaQueryExtension(display, &eventBase, &errorBase) == False ||
        XineramaIsActive(display) == False) {
        return false;
    }
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    if (heads == nullptr) {
        return false;
    }
    // Only the first head is looked at; an empty list or a zero-sized first head leaves the
    // screen's rectangle.
    const bool found = count > 0 && heads[0].width > 0 && heads[0].height > 0;
    if (found) {
        *monitor = RectOf(heads[0].x_org, heads[0].y_org, heads[0].width, heads[0].height);
    }
    XFree(heads);
    return found;
}

}  // namespace

RECT PrimaryMonitor(::Display* display, int screen)
{
    // The fallback when neither extension answers; XineramaFirst's result needs no check, as it
    // leaves this unchanged on failure.
    RECT monitor = RectOf(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
    if (!RandrPrimary(display, RootWindow(display, screen), &monitor)) {
        XineramaFirst(display, &monitor);
    }
    return monitor;
}

}  // namespace winlite::x11
