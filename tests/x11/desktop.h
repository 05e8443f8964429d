// A real desktop on the tests' private X server: a window manager from the
// distribution, panels that reserve space at a screen edge, and what the
// window manager tells about frames and the work area.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "session.h"

namespace x11test {

enum class Manager {
    kNone,
    kOpenbox,
    kMetacity,
    kXfwm4,             // without its compositor
    kXfwm4Compositing,  // with it: windows are drawn off-screen and composited
    kTwm,               // ICCCM only: no Extended Window Manager Hints
};

const char* NameOf(Manager manager);

enum class Edge { kLeft, kTop };

// A panel: a dock window along one edge of the screen that reserves its
// thickness with _NET_WM_STRUT_PARTIAL, as a taskbar does.
struct Panel {
    Edge edge;
    int thickness;
};

// A window manager on the server, with a home and configuration of its own
// (a temporary directory), so that nothing of the user's settings counts.
// Ready once constructed: it maps windows and, when it follows the Extended
// Window Manager Hints, has published its work area.
class WindowManager {
public:
    WindowManager(const XServer& server, Manager manager);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    // A temporary directory, removed with what it holds, also when the
    // manager fails to start.
    struct Home {
        Home();
        ~Home();
        Home(const Home&) = delete;
        Home& operator=(const Home&) = delete;
        std::string path;
    };

    std::unique_ptr<Home> home_;
    std::unique_ptr<Process> process_;  // ends before its home goes
};

// Opens a panel on the display (which keeps it) and returns once the window
// manager's work area leaves its space free.
Window AddPanel(Display* display, const Panel& panel);

// _NET_WORKAREA of the current desktop, or the whole screen without one.
Geometry WorkArea(Display* display);

// The window manager's frame around a client window as the user sees it:
// the client grown by _NET_FRAME_EXTENTS (some managers' frame windows are
// larger, with invisible resize borders and shadows), or without that hint
// the child of the root that holds the client, with its border.
Geometry FrameOf(Display* display, Window window);

// Where the window lies on the screen, in root coordinates.
Geometry OnScreen(Display* display, Window window);

// Whether inner lies wholly inside outer.
bool Inside(const Geometry& inner, const Geometry& outer);

// For test messages: width x height + x + y.
std::ostream& operator<<(std::ostream& out, const Geometry& geometry);

}  // namespace x11test
