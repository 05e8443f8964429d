// Colours to pixel values: computed on true colour visuals, allocated once
// per colour on colormapped ones.
#include "x11/colors.h"

namespace winlite::x11 {
namespace {

constexpr int kCellsPerQuery = 256;
constexpr unsigned long kComponentScale = 257;  // 0xFF becomes 0xFFFF

unsigned long Red(COLORREF color)
{
    return color & 0xFFU;
}

unsigned long Green(COLORREF color)
{
    return (color >> 8) & 0xFFU;
}

unsigned long Blue(COLORREF color)
{
    return (color >> 16) & 0xFFU;
}

// Places an 8-bit component into a true colour mask. A wider mask gets the
// component's bits repeated down to its last bit, so that FF stays the
// brightest value and every colour keeps its place on the wider scale (F0
// becomes 3C3 of 3FF on a 30-bit screen, not 3C0, which reads back as EF);
// a narrower one keeps the component's top bits.
unsigned long ScaleToMask(unsigned long component, unsigned long mask)
{
    constexpr int kComponentBits = 8;
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1U) == 0) {
        ++shift;
    }
    int bits = 0;
    while (shift + bits < 64 && ((mask >> (shift + bits)) & 1U) != 0) {
        ++bits;
    }
    if (bits < kComponentBits) {
        return ((component >> (kComponentBits - bits)) << shift) & mask;
    }
    unsigned long repeated = 0;
    int filled = 0;
    while (filled < bits) {
        repeated = (repeated << kComponentBits) | component;
        filled += kComponentBits;
    }
    return ((repeated >> (filled - bits)) << shift) & mask;
}

long long SquaredDistance(const XColor& cell, COLORREF color)
{
    const long long red = static_cast<long long>(cell.red) -
                          static_cast<long long>(Red(color) * kComponentScale);
    const long long green = static_cast<long long>(cell.green) -
                            static_cast<long long>(Green(color) * kComponentScale);
    const long long blue = static_cast<long long>(cell.blue) -
                           static_cast<long long>(Blue(color) * kComponentScale);
    return red * red + green * green + blue * blue;
}

}  // namespace

void ColorCache::Open(::Display* display, Visual* visual, Colormap colormap)
{
    display_ = display;
    visual_ = visual;
    colormap_ = colormap;
    // A DirectColor visual places components into masks as TrueColor does,
    // but each component goes through a writable colormap whose contents are
    // anyone's guess: its colours are allocated like a colormapped screen's.
    trueColor_ = visual->c_class == TrueColor;
    directColor_ = visual->c_class == DirectColor;
    count_ = 0;
}

unsigned long ColorCache::PixelOf(COLORREF color)
{
    color &= 0x00FFFFFFU;
    if (trueColor_) {
        return Composed(color);
    }
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].color == color) {
            return entries_[i].pixel;
        }
    }
    if (count_ == kCapacity) {
        return Unallocated(color);
    }
    XColor cell = {};
    cell.red = static_cast<unsigned short>(Red(color) * kComponentScale);
    cell.green = static_cast<unsigned short>(Green(color) * kComponentScale);
    cell.blue = static_cast<unsigned short>(Blue(color) * kComponentScale);
    cell.flags = DoRed | DoGreen | DoBlue;
    Entry& entry = entries_[count_++];
    entry.color = color;
    entry.allocated = XAllocColor(display_, colormap_, &cell) != 0;
    entry.pixel = entry.allocated ? cell.pixel : Unallocated(color);
    return entry.pixel;
}

unsigned long ColorCache::Composed(COLORREF color) const
{
    return ScaleToMask(Red(color), visual_->red_mask) |
           ScaleToMask(Green(color), visual_->green_mask) |
           ScaleToMask(Blue(color), visual_->blue_mask);
}

// Without a cell of its own, a colour takes the nearest cell of a colormapped
// screen; on a DirectColor one, the pixel whose components name it, with
// whatever the colormap holds there.
unsigned long ColorCache::Unallocated(COLORREF color) const
{
    return directColor_ ? Composed(color) : NearestCell(color);
}

// The cell of the colormap whose colour lies nearest, whoever owns it.
unsigned long ColorCache::NearestCell(COLORREF color) const
{
    const int cells = visual_->map_entries;
    unsigned long nearest = 0;
    long long nearestDistance = -1;
    XColor chunk[kCellsPerQuery];
    for (int first = 0; first < cells; first += kCellsPerQuery) {
        const int count = cells - first < kCellsPerQuery ? cells - first : kCellsPerQuery;
        for (int i = 0; i < count; ++i) {
            chunk[i] = XColor{};
            chunk[i].pixel = static_cast<unsigned long>(first) + static_cast<unsigned long>(i);
        }
        XQueryColors(display_, colormap_, chunk, count);
        for (int i = 0; i < count; ++i) {
            const long long distance = SquaredDistance(chunk[i], color);
            if (nearestDistance < 0 || distance < nearestDistance) {
                nearest = chunk[i].pixel;
                nearestDistance = distance;
            }
        }
    }
    return nearest;
}

void ColorCache::Close()
{
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].allocated) {
            XFreeColors(display_, colormap_, &entries_[i].pixel, 1, 0);
        }
    }
    count_ = 0;
}

}  // namespace winlite::x11
