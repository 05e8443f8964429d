// A private weston for the Wayland tests that need a compositor without
// server-side decorations, so that libdecor draws its own frame: weston's X11
// backend on a private Xvfb, whose X window shows the output in device
// pixels and takes the X server's keyboard and pointer (XTEST) as its seat.
// What weston shows is read from its scene graph (weston-debug).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "compositor.h"
#include "session.h"

namespace waylandtest {

struct WestonOptions {
    int width = 640;  // the output's size, in logical pixels
    int height = 480;
    int scale = 1;
};

class Weston {
public:
    explicit Weston(const WestonOptions& options = {});
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // Whether it came up; when not, why (for a failure or a skip).
    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }
    const WestonOptions& options() const { return options_; }

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client of this weston.
    std::vector<std::string> ClientEnvironment() const;
    // weston's scene graph as weston-debug prints it.
    std::string SceneGraph() const;
    // The whole output as weston's X window shows it, in device pixels.
    x11test::Picture Screen() const;
    // A key pressed and released on the X server's keyboard, which weston
    // hands to the window it has focused.
    void TapKey(KeySym symbol) const;
    // Moves the pointer to this point of the output, in logical pixels.
    void MovePointer(int x, int y) const;
    // A click of the first button there.
    void Click(int x, int y) const;

private:
    WestonOptions options_;
    std::unique_ptr<x11test::XServer> server_;
    Window output_ = None;  // weston's X window
    std::string directory_;
    std::string display_;
    std::unique_ptr<x11test::Process> process_;
    bool running_ = false;
    std::string problem_;
};

// Why the weston tests cannot run here, or empty when they can: Xvfb, weston
// and weston-debug on PATH.
std::string MissingWestonTools();

struct Area {
    int x = 0;  // in logical pixels, on the output
    int y = 0;
    int width = 0;
    int height = 0;
};

// The program's toplevel as weston's scene graph shows it: its title, its
// client area, and the sub-surface directly above the client area and as
// wide, which is where libdecor puts its title bar.
struct WestonWindow {
    bool found = false;
    std::string title;
    Area client;
    bool hasTitleBar = false;
    Area titleBar;
};
WestonWindow FindWindow(const Weston& weston);

// The part of a picture inside the area (in the picture's pixels), cut to
// the picture.
x11test::Picture Crop(const x11test::Picture& picture, const Area& area);

}  // namespace waylandtest
