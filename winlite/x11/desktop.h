// The desktop around the program's windows, as the window manager shapes it:
// the frame it puts around a top-level window and the work area it leaves
// free of panels. Each function takes what it reads explicitly, so that it
// depends on nothing else of the backend.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

#include "core/display.h"

namespace winlite::x11 {

// How long a window manager may take to answer a frame request. They answer
// in a millisecond or two; one that claims to and stays silent costs this
// once, at the first window.
constexpr std::chrono::milliseconds kFrameRequestPatience{250};

// The frame the running window manager will put around a new top-level
// window: asked with _NET_REQUEST_FRAME_EXTENTS on an unmapped probe window
// and read from the _NET_FRAME_EXTENTS it sets. core::kClassicFrame when no window
// manager runs, when it does not support the request, or when it does not
// answer within the patience. Events of other windows stay queued.
core::FrameSize AskWindowManagerFrame(::Display* display, int screen,
                                      std::chrono::milliseconds patience);

// The work area of the current desktop (_NET_WORKAREA and
// _NET_CURRENT_DESKTOP on the root), or the whole screen without one.
RECT WorkArea(::Display* display, int screen);

}  // namespace winlite::x11
