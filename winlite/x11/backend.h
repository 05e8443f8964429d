// What the X11 backend's start-up needs from the window system part.
#pragma once

#include <windows.h>

namespace winlite::x11 {

// Connects to the display named by DISPLAY; false when that fails.
// The arguments become the windows' WM_COMMAND and resource name.
bool Open(int argc, char** argv);

// Closes the display, which also destroys any window still open.
void Close();

}  // namespace winlite::x11
