// What the start-up needs from the Wayland backend.
#pragma once

#include <windows.h>

#include "core/display.h"

namespace winlite::wayland {

// Connects to the compositor named by WAYLAND_DISPLAY, learns its globals
// and outputs, and returns the display for the start-up to hand to the core;
// null when that fails.
core::Display* Open(int argc, char** argv);

// Destroys every window still open and disconnects; the start-up has taken
// the display from the core before.
void Close();

}  // namespace winlite::wayland
