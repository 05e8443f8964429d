// What the program under test drew and told its compositor, read from the
// program itself rather than from a compositor's picture (sway's software
// renderer resamples what it shows): its shared-memory buffers, read from
// its memory, and the sizes it gave them, from libwayland's protocol log
// (WAYLAND_DEBUG=1 on its standard error).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "session.h"

namespace waylandtest {

// The program's buffers ("wyreno-buffer" memory files it has mapped) that
// hold exactly width x height pixels, as 0xRRGGBB rows.
std::vector<x11test::Picture> BuffersOf(pid_t program, int width, int height);

// The last of each request that sizes the picture, and of the compositor's
// sizes for the toplevel, in a protocol log.
struct SurfaceRequests {
    int bufferWidth = 0;   // of the last buffer made
    int bufferHeight = 0;
    int bufferScale = 1;   // the last set_buffer_scale (1 when never sent)
    int viewWidth = -1;    // the last viewport destination (-1 when none)
    int viewHeight = -1;
    int configuredWidth = 0;  // the last configure with a size, logical
    int configuredHeight = 0;
    int boundsWidth = 0;      // the last configure_bounds (0 when none)
    int boundsHeight = 0;
};
SurfaceRequests LastRequests(const std::string& protocolLog);

}  // namespace waylandtest
