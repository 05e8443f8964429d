// Colours and drawing on X: the core hands over rectangles to fill and
// batches of points of one colour, already clipped to the area being painted.
#include <cstddef>
#include <cstring>

#include "xlib/display.h"

namespace winlite::x11 {
namespace {

constexpr int kPointsPerRequest = 2048;

// Places an 8-bit component into a TrueColor mask, keeping its top bits.
unsigned long ScaleToMask(unsigned long component, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1U) == 0) {
        ++shift;
    }
    int bits = 0;
    while (bits < 32 && ((mask >> (shift + bits)) & 1U) != 0) {
        ++bits;
    }
    const unsigned long scaled = bits >= 8 ? component << (bits - 8) : component >> (8 - bits);
    return (scaled << shift) & mask;
}

}  // namespace

unsigned long PixelOf(COLORREF color)
{
    Connection& connection = TheConnection();
    const unsigned long red = color & 0xFFU;
    const unsigned long green = (color >> 8) & 0xFFU;
    const unsigned long blue = (color >> 16) & 0xFFU;
    const Visual* visual = connection.visual;
    if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
        return ScaleToMask(red, visual->red_mask) | ScaleToMask(green, visual->green_mask) |
               ScaleToMask(blue, visual->blue_mask);
    }
    // Colormapped displays: the server picks the closest cell.
    XColor cell = {};
    cell.red = static_cast<unsigned short>(red * 257);
    cell.green = static_cast<unsigned short>(green * 257);
    cell.blue = static_cast<unsigned short>(blue * 257);
    cell.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(connection.display, connection.colormap, &cell) != 0) {
        return cell.pixel;
    }
    return color == 0 ? BlackPixel(connection.display, connection.screen)
                      : WhitePixel(connection.display, connection.screen);
}

void XlibDisplay::FillRectangle(core::DisplayWindow window, const RECT& area, COLORREF color)
{
    Connection& connection = TheConnection();
    XSetForeground(connection.display, connection.gc, PixelOf(color));
    XFillRectangle(connection.display, XWindowOf(window), connection.gc, area.left, area.top,
                   static_cast<unsigned>(area.right - area.left),
                   static_cast<unsigned>(area.bottom - area.top));
}

void XlibDisplay::DrawPoints(core::DisplayWindow window, const core::DisplayPoint* points,
                             int count, COLORREF color)
{
    static_assert(sizeof(XPoint) == sizeof(core::DisplayPoint) &&
                      offsetof(XPoint, y) == offsetof(core::DisplayPoint, y),
                  "both are x then y, 16 bits each");
    Connection& connection = TheConnection();
    XSetForeground(connection.display, connection.gc, PixelOf(color));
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

void XlibDisplay::EndPaint(core::DisplayWindow /*window*/)
{
    // Nothing to add: the requests go out when GetMessageA next polls (its
    // XEventsQueued flushes), as soon as the program is idle. Flushing here
    // would only add a write to every paint.
}

}  // namespace winlite::x11
