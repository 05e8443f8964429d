// The X11 display of winlite: each window of the shell is a top-level X
// window. Only what is X11 lives here (the connection, windows and their
// properties, colours and drawing, events and keys); the window semantics
// are winlite's core, to which events go as core events. Internal to the
// backend.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "core/display.h"
#include "x11/colors.h"
#include "x11/icon.h"

namespace winlite::x11 {

struct Atoms {
    Atom protocols;
    Atom deleteWindow;
    Atom netName;
    Atom netIconName;
    Atom utf8String;
    Atom netIcon;
    Atom netPid;
    Atom netFrameExtents;
};

// A window opened before the window manager told its frame (or shrinking to
// fit a frame that has changed): the client size it was given and the frame
// that size assumed. Until it has the size that fits the real frame, its
// exposures wait, so that it is not painted at the size it is about to
// leave, nor at one a manager gives it on the way. They wait no longer than
// kSettlingPatienceMs without an event, as a manager may never tell the
// frame; while the window waits for an answer the manager is known to give
// (the frame it sets _NET_FRAME_EXTENTS for, the settled size asked for), up
// to kAnswerPatienceMs, as a manager on a busy machine may take that long
// (and one that keeps a size of its own still gets the window painted).
struct UnsettledWindow {
    ::Window id;
    int clientWidth;
    int clientHeight;
    core::FrameSize assumed;
    core::FrameSize real;  // the frame it settles to, once known
    int width;          // the size it has now
    int height;
    bool resizing;      // asked for the settled size, not there yet
    int wantedWidth;    // the settled size
    int wantedHeight;
    bool holding;       // exposures wait
    bool exposureHeld;  // an exposure came meanwhile
};

constexpr int kSettlingPatienceMs = 100;
constexpr int kAnswerPatienceMs = 1000;

// A window whose frame is known, followed for as long as it lives: a manager
// may change the frame later (awesome first tells none, then adds its title
// bar), and the whole window should still lie within the work area.
struct FramedWindow {
    ::Window id;
    core::FrameSize frame;
};

// The connection and what all windows share.
struct Connection {
    ::Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    ColorCache colors;
    GC gc = nullptr;  // made with the first window
    Cursor arrow = None;
    std::vector<IconPixmaps> icons;  // one per icon shown, made with its first window
    // The window manager's frame, asked once, when a size first depends on it.
    // Settled once the manager has told it (or no manager runs, so no frame
    // comes); until then each new window is noted and settles when its frame
    // shows.
    bool frameKnown = false;
    bool frameSettled = false;
    bool frameWillBeTold = false;  // the manager sets _NET_FRAME_EXTENTS
    core::FrameSize frame = {};
    std::vector<UnsettledWindow> unsettled;
    std::vector<FramedWindow> framed;
    Atoms atoms = {};
    int argc = 0;  // the program's arguments, for WM_COMMAND and the resource name
    char** argv = nullptr;
    std::string resourceName;
};

Connection& TheConnection();

// The primary monitor's work area in root coordinates: windows are placed
// relative to its top left corner.
RECT PrimaryWorkArea();

// The window's frame may have become known or changed (its
// _NET_FRAME_EXTENTS changed, or a manager reparented it): a window opened
// with an assumed frame asks for the size that fits the real one; a settled
// window whose new frame no longer fits the work area moves or shrinks once
// to fit it, with a square client.
void SettleFrame(::Window id);

// The manager has mapped the window. Still a child of the root, it gets no
// frame but its own border: it settles at once instead of waiting for one.
void SettleMapped(::Window id);

// Whether an exposure of the window waits, as the window is changing to its
// settled size; the exposure is then noted.
bool HoldsExposure(::Window id);

// The window has this size now (its WM_SIZE has gone out). Once it is the
// size the window asked for to settle, the window is settled: the server
// exposes all of it anew, and until then it counts as off the screen. A size
// the manager chose on its own meanwhile is not painted.
void SettledSizeArrived(::Window id, int width, int height);

// How long Wait may wait for the next event while an exposure waits for a
// window to settle: kAnswerPatienceMs when the manager will tell the frame or
// the window has asked for its settled size, else kSettlingPatienceMs; 0 when
// no exposure waits.
int ExposurePatienceMs();

// Shows the windows whose exposures waited at the size they have; they may
// still settle later.
void StopHoldingExposures();

class X11Display final : public core::Display {
public:
    // windows.cpp
    core::OpenedWindow Open(const core::WindowDescription& window) override;
    void Show(core::DisplayWindow window, core::ShowState state, bool wasShown) override;
    void Destroy(core::DisplayWindow window) override;
    void SetTitle(core::DisplayWindow window, const char* title) override;
    // drawing.cpp
    void FillRectangle(core::DisplayWindow window, const RECT& area, COLORREF color) override;
    void DrawPoints(core::DisplayWindow window, const core::DisplayPoint* points, int count,
                    COLORREF color) override;
    void EndPaint(core::DisplayWindow window) override;
    // connection.cpp
    core::ScreenFacts Screen() override;
    // events.cpp
    bool Poll() override;
    bool Wait() override;
};

// The core knows each window by its X window id, which is never 0.
inline ::Window XWindowOf(core::DisplayWindow window)
{
    return static_cast<::Window>(window);
}

}  // namespace winlite::x11
