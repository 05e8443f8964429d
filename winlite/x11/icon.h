// A window's icon as window managers read it: _NET_WM_ICON in full colour
// for those that follow the Extended Window Manager Hints, and for those that
// read only the ICCCM's WM_HINTS (twm and its kin) a bitmap with a mask,
// which they show in their own icon colours.
#pragma once

#include <X11/Xlib.h>

#include "core/display.h"

namespace winlite::x11 {

struct IconPixmaps {
    const core::IconImage* image = nullptr;  // what they were drawn from
    // Depth 1, as the ICCCM has it: set (the manager's foreground) for the
    // icon's dark pixels, clear (its background) for its light ones, so that
    // the picture reads in two colours.
    Pixmap picture = None;
    Pixmap mask = None;  // depth 1; set where the icon is not transparent
};

// Draws the icon into two new bitmaps on the screen of root.
IconPixmaps CreateIconPixmaps(::Display* display, ::Window root, const core::IconImage& image);

// Frees both pixmaps (when there are any) and empties icon.
void FreeIconPixmaps(::Display* display, IconPixmaps& icon);

// Sets _NET_WM_ICON on the window: width, height, then ARGB pixels row by row.
void SetNetWmIcon(::Display* display, ::Window window, Atom netWmIcon,
                  const core::IconImage& image);

}  // namespace winlite::x11
