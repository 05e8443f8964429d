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
    bool frameKnown = false;
    core::FrameSize frame = {};
    Atoms atoms = {};
    int argc = 0;  // the program's arguments, for WM_COMMAND and the resource name
    char** argv = nullptr;
    std::string resourceName;
};

Connection& TheConnection();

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
