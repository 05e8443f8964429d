// The icon's picture (res/icon_picture.h) as X properties and pixmaps.
#include "xlib/icon.h"

#include <X11/Xatom.h>

#include <vector>

#include "res/icon_picture.h"

namespace winlite::x11 {
namespace {

// Number of palette entries, taken from the array's size, so loops over the palette follow any
// change to it.
constexpr int kPaletteSize = sizeof icon::kPalette / sizeof icon::kPalette[0];
constexpr unsigned long kOpaque = 0xFF000000UL;

// The palette's 0xRRGGBB as the platform's 0x00BBGGRR.
COLORREF ColorRefOf(std::uint32_t rgb)
{
    // Swaps the red and blue bytes and keeps green: 0x123456 becomes 0x563412.
    return ((rgb & 0xFFU) << 16) | (rgb & 0xFF00U) | ((rgb >> 16) & 0xFFU);
}

// The icon's palette indices, row by row, or icon::kTransparent.
struct IconGrid {
    int pixels[icon::kSide][icon::kSide];
};

IconGrid ReadIcon()
{
    // Zero-filled first, then each cell is overwritten from icon::PixelAt, once per pixel.
    IconGrid grid = {};
    for (int y = 0; y < icon::kSide; ++y) {
        for (int x = 0; x < icon::kSide; ++x) {
            grid.pixels[y][x] = icon::PixelAt(x, y);
        }
    }
    return grid;
}

// Draws, with the GC's current foreground, the icon's pixels that pass the test.
template <class Test>
void DrawIconPixels(::Display* display, Pixmap target, GC gc, const IconGrid& grid, Test test)
{
    // Sized for every pixel of the icon, so count can never run past the end even when all pixels
    // pass.
    XPoint points[icon::kSide * icon::kSide];
    int count = 0;
    for (int y = 0; y < icon::kSide; ++y) {
        for (int x = 0; x < icon::kSide; ++x) {
            if (test(grid.pixels[y][x])) {
                points[count++] = XPoint{static_cast<short>(x), static_cast<short>(y)};
            }
        }
    }
    // Sends no request when no pixel matches.
    if (count > 0) {
        XDrawPoints(display, target, gc, points, count, CoordModeOrigin);
    }
}

// Scans the whole grid and stops at the first pixel with this palette index.
bool Uses(const IconGrid& grid, int index)
{
    for (const auto& row : grid.pixels) {
        for (const int pixel : row) {
            if (pixel == index) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

IconPixmaps CreateIconPixmaps(::Display* display, ::Window root, int depth, ColorCache& colors)
{
    IconPixmaps icon;
    icon.picture = XCreatePixmap(display, root, icon::kSide, icon::kSide,
                                 static_cast<unsigned>(depth));
    // Depth 1: a bit of the mask shows or hides the picture's pixel at the same place.
    icon.mask = XCreatePixmap(display, root, icon::kSide, icon::kSide, 1);

    const IconGrid grid = ReadIcon();
    GC pictureGc = XCreateGC(display, icon.picture, 0, nullptr);
    // Starts the picture black everywhere, which is what transparent pixels keep.
    XSetForeground(display, pictureGc, colors.PixelOf(0));
    XFillRectangle(display, icon.picture, pictureGc, 0, 0, icon::kSide, icon::kSide);
    // Only the colours the picture uses: on a colormapped screen each takes a cell.
    for (int index = 0; index < kPaletteSize; ++index) {
        if (Uses(grid, index)) {
            XSetForeground(display, pictureGc,
                           colors.PixelOf(ColorRefOf(icon::kPalette[index])));
            // One XDrawPoints request per colour used, with the foreground set just before.
            DrawIconPixels(display, icon.picture, pictureGc, grid,
                           [index](int pixel) { return pixel == index; });
        }
    }
    XFreeGC(display, pictureGc);

    GC maskGc = XCreateGC(display, icon.mask, 0, nullptr);
    // Clears the whole mask to 0 first, so only the pixels drawn next with 1 are shown.
    XSetForeground(display, maskGc, 0);
    XFillRectangle(display, icon.mask, maskGc, 0, 0, icon::kSide, icon::kSide);
    XSetForeground(display, maskGc, 1);
    DrawIconPixels(display, icon.mask, maskGc, grid,
                   [](int pixel) { return pixel != icon::kTransparent; });
    XFreeGC(display, maskGc);
    return icon;
}

void FreeIconPixmaps(::Display* display, IconPixmaps& icon)
{
    // Skips pixmaps that are None, so freeing an empty or already freed IconPixmaps sends no
    // request.
    if (icon.picture != None) {
        XFreePixmap(display, icon.picture);
    }
    if (icon.mask != None) {
        XFreePixmap(display, icon.mask);
    }
    // Resets both fields to None, which makes a second call harmless.
    icon = IconPixmaps{};
}

void SetNetWmIcon(::Display* display, ::Window window, Atom netWmIcon)
{
    std::vector<long> data;
    // Two header values for width and height, then one value per pixel.
    data.reserve(2 + icon::kSide * icon::kSide);
    data.push_back(icon::kSide);
    data.push_back(icon::kSide);
    for (int y = 0; y < icon::kSide; ++y) {
        for (int x = 0; x < icon::kSide; ++x) {
            const int index = icon::PixelAt(x, y);
            // Transparent pixels become 0, with alpha zero; the others get full alpha above the
            // palette's 0xRRGGBB.
            data.push_back(index == icon::kTransparent
                               ? 0L
                               : static_cast<long>(kOpaque | icon::kPalette[index]));
        }
    }
    // With format 32, Xlib reads each item as a long, which is why the data is a vector of long.
    XChangeProperty(display, window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

}  // namespace winlite::x11
