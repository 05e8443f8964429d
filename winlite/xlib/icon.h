// The program's icon as window managers read it: _NET_WM_ICON for those that
// follow the Extended Window Manager Hints, and a pixmap with a mask in
// WM_HINTS for those that read only the ICCCM's hints (twm and its kin).
#pragma once

#include <X11/Xlib.h>

#include "xlib/colors.h"

namespace winlite::x11 {

struct IconPixmaps {
    Pixmap picture = None;  // the screen's depth; transparent pixels black
    Pixmap mask = None;     // depth 1; set where the picture has a colour
};

// Draws the icon into two new pixmaps on the screen of root.
IconPixmaps CreateIconPixmaps(::Display* display, ::Window root, int depth, ColorCache& colors);

// Frees both pixmaps (when there are any) and empties icon.
void FreeIconPixmaps(::Display* display, IconPixmaps& icon);

// Sets _NET_WM_ICON on the window: width, height, then ARGB pixels row by row.
void SetNetWmIcon(::Display* display, ::Window window, Atom netWmIcon);

}  // namespace winlite::x11
