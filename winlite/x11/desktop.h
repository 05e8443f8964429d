// The desktop around the program's windows, as the monitors and the window
// manager shape it: the primary monitor, the work area panels leave free on
// it, and the frame the manager puts around a top-level window. Each function
// takes what it reads explicitly, so that it depends on nothing else of the
// backend.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

#include <chrono>

#include "core/display.h"

namespace winlite::x11 {

// A classic frame (4-pixel borders, a 19-pixel caption): what the sizes mean
// where no window manager tells its own.
using core::kClassicFrame;

// How long a window manager may take to answer a frame request. Those that
// answer do so in a millisecond or two; one that claims to and stays silent
// costs this once, and its frame is then learned from the window itself.
constexpr std::chrono::milliseconds kFrameRequestPatience{10};

// Who frames the program's windows.
enum class Manager {
    kNone,      // nobody: windows have no frame
    kIcccm,     // a manager without a live Extended Window Manager Hints check (twm)
    kExtended,  // a manager whose _NET_SUPPORTING_WM_CHECK window names itself
};

Manager RunningManager(::Display* display, int screen);

// The frame a new top-level window will get, and whether the window manager
// told it. Asked with _NET_REQUEST_FRAME_EXTENTS on an unmapped probe window
// when the manager lists that request; kClassicFrame, not told, when it does
// not answer within the patience or does not list the request. Events of
// other windows stay queued.
struct FrameAnswer {
    core::FrameSize frame;
    bool told;
};
FrameAnswer AskWindowManagerFrame(::Display* display, int screen,
                                  std::chrono::milliseconds patience);

// Whether a live manager sets _NET_FRAME_EXTENTS on the windows it frames
// (it lists the hint as supported).
bool ManagerTellsFrames(::Display* display, int screen);

// The frame the manager has put around one of its windows: _NET_FRAME_EXTENTS
// when the manager sets it, otherwise (a manager that only reparents) measured
// from the frame window that holds it. False while there is none yet.
bool FrameAround(::Display* display, int screen, ::Window window, core::FrameSize* frame);

// The frame of a window mapped as it is, a child of the root: under a
// manager that maps windows so (bspwm, and others that neither reparent nor
// tell a frame), the window's own border; where nobody manages windows (even
// if a check window claims a manager), the frame its size assumed, as it has
// none. False when the window lies in a frame window.
bool FrameOfUnframed(::Display* display, int screen, ::Window window,
                     const core::FrameSize& assumed, core::FrameSize* frame);

// The primary monitor in root coordinates: RandR 1.5's primary monitor (its
// first when none is primary), else Xinerama's first head, else the screen.
RECT PrimaryMonitor(::Display* display, int screen);

// The part of the monitor that panels and docks leave free, in root
// coordinates. On a monitor that is the whole screen, a live manager's
// _NET_WORKAREA (of the current desktop) counts, which also covers the
// manager's own panels; on one of several monitors, the struts that docks
// reserve on it (_NET_WM_STRUT_PARTIAL or _NET_WM_STRUT), since
// _NET_WORKAREA is one rectangle for all monitors, and _NET_WORKAREA's part
// on it only when no dock reserves anything. A stale _NET_WORKAREA, left by a
// manager that has gone, is ignored.
RECT WorkAreaOn(::Display* display, int screen, const RECT& monitor);

// The client size a window settles to once the manager's real frame is
// known: the whole window keeps the height it was given, so that it still
// fits where it was placed, and the client keeps its proportions, no wider
// than the monitor. All sizes in pixels.
struct ClientSize {
    int width;
    int height;
};
ClientSize SettledClient(ClientSize client, const core::FrameSize& assumed,
                         const core::FrameSize& real, int monitorWidth);

}  // namespace winlite::x11
