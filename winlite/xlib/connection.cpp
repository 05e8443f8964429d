// The connection to the X server: opening and closing it for the start-up,
// and the metrics that depend on the screen and the window frame.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <cstring>
#include <vector>

#include "core/core.h"
#include "xlib/backend.h"
#include "xlib/display.h"

namespace winlite::x11 {
namespace {

// A classic window frame: the platform's window sizes include it, X client
// windows do not, so the core takes it off at creation.
constexpr int kCaptionHeight = 19;
constexpr int kFrameWidth = 4;

XlibDisplay& TheDisplay()
{
    static XlibDisplay display;
    return display;
}

// Reads a CARDINAL list from the root window; empty when it is not there.
std::vector<long> RootCardinals(Atom property)
{
    Connection& connection = TheConnection();
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const long maxLongs = 1024;
    if (XGetWindowProperty(connection.display, connection.root, property, 0, maxLongs, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

// The height of the work area that a window manager leaves free of panels,
// or the screen height without one.
int WorkAreaHeight()
{
    Connection& connection = TheConnection();
    const std::vector<long> desktops = RootCardinals(connection.atoms.netCurrentDesktop);
    const std::size_t desktop = desktops.empty() ? 0 : static_cast<std::size_t>(desktops[0]);
    const std::vector<long> areas = RootCardinals(connection.atoms.netWorkArea);
    const std::size_t heightAt = desktop * 4 + 3;  // x, y, width, height per desktop
    if (heightAt < areas.size() && areas[heightAt] > 0) {
        return static_cast<int>(areas[heightAt]);
    }
    return DisplayHeight(connection.display, connection.screen);
}

}  // namespace

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

int XlibDisplay::SystemMetric(int index)
{
    switch (index) {
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CYFULLSCREEN:
        return WorkAreaHeight() - kCaptionHeight;
    default:
        return 0;
    }
}

core::FrameSize XlibDisplay::Frame()
{
    return core::FrameSize{kFrameWidth, kFrameWidth + kCaptionHeight, kFrameWidth, kFrameWidth};
}

// ---- Start-up ---------------------------------------------------------------

bool Open(int argc, char** argv)
{
    Connection& connection = TheConnection();
    connection.display = XOpenDisplay(nullptr);
    if (connection.display == nullptr) {
        return false;
    }
    connection.screen = DefaultScreen(connection.display);
    connection.root = RootWindow(connection.display, connection.screen);
    connection.visual = DefaultVisual(connection.display, connection.screen);
    connection.colormap = DefaultColormap(connection.display, connection.screen);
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
                     const_cast<char*>("_NET_WORKAREA"),
                     const_cast<char*>("_NET_CURRENT_DESKTOP")};
    Atom atoms[sizeof names / sizeof names[0]] = {};
    XInternAtoms(connection.display, names, sizeof names / sizeof names[0], False, atoms);
    connection.atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],
                             atoms[5], atoms[6], atoms[7], atoms[8]};

    // Held keys repeat as presses alone, so a repeat is told from a new press.
    XkbSetDetectableAutoRepeat(connection.display, True, nullptr);
    core::UseDisplay(&TheDisplay());
    return true;
}

void Close()
{
    Connection& connection = TheConnection();
    if (connection.display == nullptr) {
        return;
    }
    // The windows still open go with the connection; the core forgets them.
    core::Reset();
    core::UseDisplay(nullptr);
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
    XCloseDisplay(connection.display);  // also destroys any window still open
    connection.display = nullptr;
}

HINSTANCE Instance()
{
    static const int program = 0;
    return static_cast<HINSTANCE>(const_cast<void*>(static_cast<const void*>(&program)));
}

}  // namespace winlite::x11
