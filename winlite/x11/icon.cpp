// A window's icon as X properties and pixmaps.
#include "x11/icon.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <vector>

namespace winlite::x11 {
namespace {

// Builds the two forms of a window's icon that window managers read: a pair of depth-1 bitmaps
// (picture and mask) drawn from the icon's ARGB pixels, and the full-colour _NET_WM_ICON property.
// CreateIconPixmaps runs MakeBitmap twice with different pixel tests, and FreeIconPixmaps releases
// what it made and empties the struct. SetNetWmIcon writes the size and pixels as one format-32
// property.
constexpr std::uint32_t kAlphaMask = 0xFF000000U;
// A pixel is light when one of its channels is brighter than half.
constexpr std::uint32_t kHalfBright = 0x80;

// Any nonzero alpha counts, so a half-transparent pixel still enters the mask.
bool Opaque(std::uint32_t argb)
{
    return (argb & kAlphaMask) != 0;
}

bool Dark(std::uint32_t argb)
{
    const std::uint32_t red = (argb >> 16) & 0xFFU;
    const std::uint32_t green = (argb >> 8) & 0xFFU;
    const std::uint32_t blue = argb & 0xFFU;
    // Dark only when all three channels are at most 0x80: 0xFF808080 is dark, 0xFF818080 is light;
    // alpha is not looked at.
    return red <= kHalfBright && green <= kHalfBright && blue <= kHalfBright;
}

// Sets the bitmap's bits where the icon's pixel passes the test, clears the rest.
template <class Test>
Pixmap MakeBitmap(::Display* display, ::Window root, const core::IconImage& image, Test test)
{
    // Rows are padded to whole bytes: a width of 20 gives 3 bytes per row.
    const std::size_t bytesPerRow = (static_cast<std::size_t>(image.width) + 7) / 8;
    std::vector<char> bits(bytesPerRow * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        char* row = bits.data() + static_cast<std::size_t>(y) * bytesPerRow;
        for (int x = 0; x < image.width; ++x) {
            if (test(image.pixels[y * image.width + x])) {
                // Pixel x sets bit x % 8 of byte x / 8, least significant bit first, as
                // XCreateBitmapFromData reads its data.
                row[x / 8] = static_cast<char>(row[x / 8] | (1 << (x % 8)));
            }
        }
    }
    return XCreateBitmapFromData(display, root, bits.data(), static_cast<unsigned>(image.width),
                                 static_cast<unsigned>(image.height));
}

}  // namespace

IconPixmaps CreateIconPixmaps(::Display* display, ::Window root, const core::IconImage& image)
{
    IconPixmaps icon;
    icon.image = &image;
    // Transparent pixels stay clear in the picture even when their colour is dark.
    icon.picture = MakeBitmap(display, root, image,
                              [](std::uint32_t argb) { return Opaque(argb) && Dark(argb); });
    icon.mask = MakeBitmap(display, root, image, Opaque);
    return icon;
}

void FreeIconPixmaps(::Display* display, IconPixmaps& icon)
{
    if (icon.picture != None) {
        XFreePixmap(display, icon.picture);
    }
    if (icon.mask != None) {
        XFreePixmap(display, icon.mask);
    }
    // Reset to None, so a second call frees nothing.
    icon = IconPixmaps{};
}

void SetNetWmIcon(::Display* display, ::Window window, Atom netWmIcon,
                  const core::IconImage& image)
{
    // Format 32 properties travel as longs, whatever their size.
    std::vector<long> data;
    // Two longs of size, then one per pixel: a 16 by 16 icon gives 258.
    data.reserve(2 + static_cast<std::size_t>(image.width) * image.height);
    data.push_back(image.width);
    data.push_back(image.height);
    for (int i = 0; i < image.width * image.height; ++i) {
        data.push_back(static_cast<long>(image.pixels[i]));
    }
    XChangeProperty(display, window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

}  // namespace winlite::x11
