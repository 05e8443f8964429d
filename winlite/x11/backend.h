// What the X11 backend's start-up needs from the window system part.
#pragma once

#include <windows.h>

#include "core/display.h"

namespace winlite::x11 {

// Connects to the display named by DISPLAY and returns the display for the
// start-up to hand to the core; null when that fails. The arguments become
// the windows' WM_COMMAND and resource name.
core::Display* Open(int argc, char** argv);

// Closes the display, which also destroys any window still open; the
// start-up has taken it from the core before.
void Close();

}  // namespace winlite::x11
