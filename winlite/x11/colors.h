// Pixel values of the program's colours on the screen's visual. On a true
// colour visual a pixel is the colour itself, placed into the visual's
// masks. On a colormapped one (8-bit PseudoColor and the like, and
// DirectColor, whose colormap is writable) each colour needs a colormap cell:
// it is allocated once, on first use, kept for every later paint and given
// back at Close. When no cell can be had (another client holds them all) the
// nearest colour the colormap holds is used.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

namespace winlite::x11 {

class ColorCache {
public:
    void Open(::Display* display, Visual* visual, Colormap colormap);
    // The pixel for a 0x00BBGGRR colour. Asks the server only for a colour
    // not seen before; the table is fixed, so painting allocates no memory.
    unsigned long PixelOf(COLORREF color);
    // Frees every cell allocated; the cache is empty afterwards.
    void Close();

private:
    // The program uses a dozen colours; beyond this many, colours are
    // matched to the colormap without allocating, so nothing is ever lost.
    static constexpr int kCapacity = 64;

    struct Entry {
        COLORREF color;
        unsigned long pixel;
        bool allocated;  // a cell of ours, freed at Close
    };

    unsigned long Composed(COLORREF color) const;
    unsigned long Unallocated(COLORREF color) const;
    unsigned long NearestCell(COLORREF color) const;

    ::Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    bool trueColor_ = false;
    bool directColor_ = false;
    Entry entries_[kCapacity] = {};
    int count_ = 0;
};

}  // namespace winlite::x11
