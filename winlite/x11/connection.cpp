// The connection to the X server: opening and closing it for the start-up,
// and what it tells of the screen, its work area and the window frame.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <cstring>

#include "core/core.h"
#include "x11/backend.h"
#include "x11/desktop.h"
#include "x11/display.h"

namespace winlite::x11 {
namespace {

X11Display& TheDisplay()
{
    static X11Display display;
    return display;
}

XErrorHandler gDefaultErrorHandler = nullptr;

// Another client may destroy a window at any moment (the program learns it
// from DestroyNotify); the requests about it still on their way then fail.
// Those failures are expected; any other error is Xlib's to report.
int IgnoreWindowsGone(::Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        return 0;
    }
    return gDefaultErrorHandler != nullptr ? gDefaultErrorHandler(display, error) : 0;
}

// The window manager's frame, asked at the first size that depends on it and
// kept: every window of the program gets the same frame. A manager that does
// not tell it beforehand shows it on the first window, which then settles.
const core::FrameSize& KnownFrame()
{
    Connection& connection = TheConnection();
    if (!connection.frameKnown) {
        if (RunningManager(connection.display, connection.screen) == Manager::kNone) {
            connection.frame = kClassicFrame;
            connection.frameSettled = true;
        } else {
            const FrameAnswer answer = AskWindowManagerFrame(
                connection.display, connection.screen, kFrameRequestPatience);
            connection.frame = answer.frame;
            connection.frameSettled = answer.told;
        }
        connection.frameKnown = true;
    }
    return connection.frame;
}

}  // namespace

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

RECT PrimaryWorkArea()
{
    const Connection& connection = TheConnection();
    return WorkAreaOn(connection.display, connection.screen,
                      PrimaryMonitor(connection.display, connection.screen));
}

// The primary monitor's facts, as the platform's metrics describe the primary
// monitor: its size, and its work area relative to its top left corner.
core::ScreenFacts X11Display::Screen()
{
    const Connection& connection = TheConnection();
    const RECT monitor = PrimaryMonitor(connection.display, connection.screen);
    const RECT work = WorkAreaOn(connection.display, connection.screen, monitor);
    return core::ScreenFacts{
        monitor.right - monitor.left, monitor.bottom - monitor.top,
        RECT{work.left - monitor.left, work.top - monitor.top, work.right - monitor.left,
             work.bottom - monitor.top},
        KnownFrame()};
}

// ---- Start-up ---------------------------------------------------------------

core::Display* Open(int argc, char** argv)
{
    Connection& connection = TheConnection();
    connection.display = XOpenDisplay(nullptr);
    if (connection.display == nullptr) {
        return nullptr;
    }
    connection.screen = DefaultScreen(connection.display);
    connection.root = RootWindow(connection.display, connection.screen);
    connection.visual = DefaultVisual(connection.display, connection.screen);
    connection.colormap = DefaultColormap(connection.display, connection.screen);
    connection.colors.Open(connection.display, connection.visual, connection.colormap);
    connection.frameKnown = false;
    connection.frameSettled = false;
    connection.unsettled.clear();
    const XErrorHandler previous = XSetErrorHandler(IgnoreWindowsGone);
    if (previous != IgnoreWindowsGone) {
        gDefaultErrorHandler = previous;
    }
    connection.argc = argc;
    connection.argv = argv;
    const char* program = argc > 0 ? argv[0] : "wyreno";
    const char* slash = std::strrchr(program, '/');
    connection.resourceName = slash != nullptr ? slash + 1 : program;

    char* names[] = {const_cast<char*>("WM_PROTOCOLS"),
                     const_cast<char*>("WM_DELETE_WINDOW"),
                     const_cast<char*>("_NET_WM_NAME"),
                     const_cast<char*>("_NET_WM_ICON_NAME"),
                     const_cast<char*>("UTF8_STRING"),
                     const_cast<char*>("_NET_WM_ICON"),
                     const_cast<char*>("_NET_WM_PID"),
                     const_cast<char*>("_NET_FRAME_EXTENTS")};
    Atom atoms[sizeof names / sizeof names[0]] = {};
    XInternAtoms(connection.display, names, sizeof names / sizeof names[0], False, atoms);
    connection.atoms =
        Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7]};

    // Held keys repeat as presses alone, so a repeat is told from a new press.
    XkbSetDetectableAutoRepeat(connection.display, True, nullptr);
    return &TheDisplay();
}

void Close()
{
    Connection& connection = TheConnection();
    if (connection.display == nullptr) {
        return;
    }
    // The windows still open go with the connection; the core has forgotten them.
    // The GC's client side is not freed by closing the display. Everything is
    // given back, so that a leak checker at exit sees no memory left behind.
    if (connection.gc != nullptr) {
        XFreeGC(connection.display, connection.gc);
        connection.gc = nullptr;
    }
    if (connection.arrow != None) {
        XFreeCursor(connection.display, connection.arrow);
        connection.arrow = None;
    }
    for (IconPixmaps& icon : connection.icons) {
        FreeIconPixmaps(connection.display, icon);
    }
    connection.icons.clear();
    connection.colors.Close();
    XCloseDisplay(connection.display);  // also destroys any window still open
    connection.display = nullptr;
}

}  // namespace winlite::x11
