// The icon's picture (res/icon_picture.h) as X properties and pixmaps.
#include "x11/icon.h"

#include <X11/Xatom.h>

#include <vector>

#include "res/icon_picture.h"

namespace winlite::x11 {
namespace {

constexpr unsigned long kOpaque = 0xFF000000UL;

// Sets the bitmap's bits where the icon's pixel passes the test, clears the rest.
template <class Test>
Pixmap MakeBitmap(::Display* display, ::Window root, Test test)
{
    constexpr int kBytesPerRow = icon::kSide / 8;
    char bits[icon::kSide * kBytesPerRow] = {};
    for (int y = 0; y < icon::kSide; ++y) {
        for (int x = 0; x < icon::kSide; ++x) {
            if (test(icon::PixelAt(x, y))) {
                bits[y * kBytesPerRow + x / 8] =
                    static_cast<char>(bits[y * kBytesPerRow + x / 8] | (1 << (x % 8)));
            }
        }
    }
    return XCreateBitmapFromData(display, root, bits, icon::kSide, icon::kSide);
}

}  // namespace

IconPixmaps CreateIconPixmaps(::Display* display, ::Window root)
{
    IconPixmaps icon;
    icon.picture = MakeBitmap(display, root, [](int pixel) {
        return pixel != icon::kTransparent && pixel != icon::kRed;
    });
    icon.mask = MakeBitmap(display, root, [](int pixel) { return pixel != icon::kTransparent; });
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
    icon = IconPixmaps{};
}

void SetNetWmIcon(::Display* display, ::Window window, Atom netWmIcon)
{
    std::vector<long> data;
    data.reserve(2 + icon::kSide * icon::kSide);
    data.push_back(icon::kSide);
    data.push_back(icon::kSide);
    for (int y = 0; y < icon::kSide; ++y) {
        for (int x = 0; x < icon::kSide; ++x) {
            const int index = icon::PixelAt(x, y);
            data.push_back(index == icon::kTransparent
                               ? 0L
                               : static_cast<long>(kOpaque | icon::kPalette[index]));
        }
    }
    XChangeProperty(display, window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

}  // namespace winlite::x11
