// Drawing on X: the core hands over rectangles to fill and batches of points
// of one colour, already clipped to the area being painted.
#include <cstddef>
#include <cstring>

#include "x11/display.h"

namespace winlite::x11 {
namespace {

constexpr int kPointsPerRequest = 2048;

}  // namespace

void X11Display::FillRectangle(core::DisplayWindow window, const RECT& area, COLORREF color)
{
    Connection& connection = TheConnection();
    XSetForeground(connection.display, connection.gc, connection.colors.PixelOf(color));
    XFillRectangle(connection.display, XWindowOf(window), connection.gc, area.left, area.top,
                   static_cast<unsigned>(area.right - area.left),
                   static_cast<unsigned>(area.bottom - area.top));
}

void X11Display::DrawPoints(core::DisplayWindow window, const core::DisplayPoint* points,
                             int count, COLORREF color)
{
    static_assert(sizeof(XPoint) == sizeof(core::DisplayPoint) &&
                      offsetof(XPoint, y) == offsetof(core::DisplayPoint, y),
                  "both are x then y, 16 bits each");
    Connection& connection = TheConnection();
    XSetForeground(connection.display, connection.gc, connection.colors.PixelOf(color));
    // The same layout, copied so that Xlib reads its own type.
    static XPoint request[kPointsPerRequest];
    for (int done = 0; done < count;) {
        const int part = count - done < kPointsPerRequest ? count - done : kPointsPerRequest;
        std::memcpy(request, points + done, sizeof(XPoint) * static_cast<std::size_t>(part));
        XDrawPoints(connection.display, XWindowOf(window), connection.gc, request, part,
                    CoordModeOrigin);
        done += part;
    }
}

void X11Display::EndPaint(core::DisplayWindow /*window*/)
{
    // Nothing to add: the requests go out when GetMessageA next polls (its
    // XEventsQueued flushes), as soon as the program is idle. Flushing here
    // would only add a write to every paint.
}

}  // namespace winlite::x11
