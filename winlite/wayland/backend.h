// What the start-up needs from the Wayland backend.
#pragma once

#include <windows.h>

namespace winlite::wayland {

// Connects to the compositor named by WAYLAND_DISPLAY and learns its globals
// and outputs; false when that fails.
bool Open(int argc, char** argv);

// Destroys every window still open and disconnects.
void Close();

}  // namespace winlite::wayland
