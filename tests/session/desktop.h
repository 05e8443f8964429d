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
    kFluxbox,           // with its toolbar at the top of the first monitor; lists
                        // _NET_REQUEST_FRAME_EXTENTS but never answers it
};

const char* NameOf(Manager manager);

enum class Edge { kLeft, kTop, kBottom };

// A panel: a dock window along one edge of a monitor (the whole screen when
// the span is empty) that reserves its thickness from the screen's edge with
// _NET_WM_STRUT_PARTIAL, as a taskbar does.
struct Panel {
    Edge edge;
    int thickness;
    Geometry monitor = {0, 0, 0, 0};
};

// A temporary directory, removed with what it holds.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const char* purpose);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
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
    std::unique_ptr<TemporaryDirectory> home_;
    std::unique_ptr<Process> process_;  // ends before its home goes
};

// tint2, the panel from the distribution, along the top of every monitor,
// thickness pixels high; ready once the window manager's work area leaves
// its space free. It needs a window manager.
class Tint2 {
public:
    Tint2(const XServer& server, int thickness);
    ~Tint2();
    Tint2(const Tint2&) = delete;
    Tint2& operator=(const Tint2&) = delete;

private:
    TemporaryDirectory home_;
    std::unique_ptr<Process> process_;
};

// Opens a panel on the display (which keeps it) and returns once a window
// manager has it in hand (its work area leaves the panel's space free; on
// one of several monitors, its client list names it), or without a manager
// once it is on screen.
Window AddPanel(Display* display, const Panel& panel);

// _NET_WORKAREA of the current desktop, or the whole screen without one.
Geometry WorkArea(Display* display);

// The part two rectangles share (empty, with no width, when none).
Geometry Intersection(const Geometry& a, const Geometry& b);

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
