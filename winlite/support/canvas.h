// A window's picture in memory, for the displays that draw their own pixels
// (Wayland's shared-memory buffers, the web page's canvas): filling, drawing
// points, and which parts changed. Nothing of any platform here: a display
// owns the memory, turns a COLORREF into its own pixel format, and takes the
// changed parts to its screen.
//
// A repaint erases the whole client area and draws a curve over a small
// share of it, so a canvas remembers what it drew on a plain background:
// while plain, every pixel outside the drawn rectangle is background, and
// while marked, so is every pixel except those at the offsets in marks.
// Erasing in that colour then puts back only the marks (or only the drawn
// rectangle, once the marks ran out) instead of filling every pixel.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/display.h"
#include "core/region.h"

namespace winlite::support {

using core::IntersectionOf;
using core::IsEmpty;
using core::UnionOf;

// Room for one mark per this many pixels: beyond that, erasing the drawn
// rectangle costs about as much as putting the marked pixels back one by one.
constexpr std::size_t kPixelsPerMark = 8;

// Tiles of 64 x 64 pixels, for a display that takes only the changed ones to
// its screen: small enough that a curve's tiles leave out most of the
// rectangle around it, large enough that they go in a few dozen pieces.
constexpr int kTileShift = 6;
constexpr int kTileSide = 1 << kTileShift;

// Tiles across or down a canvas of this many pixels across or down.
constexpr int TilesFor(int pixels)
{
    return (pixels + kTileSide - 1) >> kTileShift;
}

// Rows of pixels in the display's format, width apart, and its memory of
// what lies on a plain background. A display sets pixels, width, height and
// the storage of marks (and of tiles, where it tracks them); the rest is the
// functions' own. Zero-initialised it is not plain: nothing is known of it.
struct Canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool plain = false;
    std::uint32_t background = 0;
    RECT drawn = {};  // spans every pixel that is not background, while plain
    bool marked = false;
    std::uint32_t* marks = nullptr;  // room for markCapacity offsets, or null
    std::size_t markCount = 0;
    std::size_t markCapacity = 0;
    // Per tile of kTileSide pixels, row by row: 1 where a pixel changed
    // since the display last cleared it. Null where nothing is tracked.
    std::uint8_t* changedTiles = nullptr;
    int tileColumns = 0;
};

// The marks a canvas of this size has room for.
constexpr std::size_t MarkCapacityFor(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / kPixelsPerMark;
}

// The canvas holds only background now (a new memory file is all zero).
void StartPlain(Canvas& canvas, std::uint32_t background);

// Fills area, which lies inside the canvas, with pixel.
void Fill(Canvas& canvas, const RECT& area, std::uint32_t pixel);
// Sets the points that lie inside the canvas to pixel; returns the rectangle
// they span (empty when none does).
RECT Draw(Canvas& canvas, const core::DisplayPoint* points, int count, std::uint32_t pixel);
// Copies area from a canvas of the same size.
void Copy(const Canvas& from, Canvas& to, const RECT& area);

// The part of a canvas being painted that is older than the newest picture
// and that the paint has not filled yet, in pieces (for a display that keeps
// several pictures of a window, as Wayland's buffers are).
constexpr int kOutdatedPieces = 16;
struct Outdated {
    RECT pieces[kOutdatedPieces] = {};
    int count = 0;
};

// The paint is about to fill area, which then needs no copying; when the
// pieces left would be too many, copies them all now instead.
void FillingOver(Outdated& outdated, const RECT& area, const Canvas& newest, Canvas& canvas);
// Copies what is still outdated from the newest picture.
void CatchUp(Outdated& outdated, const Canvas& newest, Canvas& canvas);

}  // namespace winlite::support
