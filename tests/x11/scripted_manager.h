// A window manager of the tests' own, for what the distribution's managers do
// only now and then, or only on a desktop too slow to run in a test: one that
// frames windows in two steps (first telling no frame at all, then its real
// one a few milliseconds later, as awesome does), one that gives a new window
// a size of its own before it reads the window's request for another (kwin
// fits it to the screen), and one that reparents docks and leaves them out of
// its client list (as i3 does its bar). It reparents every window it maps into a frame window,
// honours the position and size programs ask for (the frame's top left
// corner goes where a window asks to be), tells frames in _NET_FRAME_EXTENTS
// and lists the windows it frames, docks apart, in _NET_CLIENT_LIST. It
// publishes no _NET_WORKAREA and answers no _NET_REQUEST_FRAME_EXTENTS.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

#include "session.h"

namespace x11test {

struct FrameExtents {
    int left;
    int right;
    int top;
    int bottom;
};

struct Script {
    FrameExtents frame;
    // A window first gets a frame without borders, told as 0, 0, 0, 0, and
    // then the real one.
    bool zeroFirst;
    // Once mapped, a window is made short enough for its frame to fit the
    // screen, before the manager reads the window's own requests.
    bool fitsToTheScreen;
};

class ScriptedManager {
public:
    // Ready once constructed.
    ScriptedManager(const XServer& server, const Script& script);
    ~ScriptedManager();
    ScriptedManager(const ScriptedManager&) = delete;
    ScriptedManager& operator=(const ScriptedManager&) = delete;

private:
    void Run();

    Display* display_ = nullptr;
    Script script_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace x11test
