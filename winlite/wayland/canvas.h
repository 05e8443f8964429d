// A window's picture in memory for the Wayland display, in device pixels,
// and how an older picture is brought up to date from the newest one.
// Nothing of Wayland here: the buffers that hold these pictures are
// drawing.cpp's.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/display.h"
#include "core/region.h"

namespace winlite::wayland {

using core::IntersectionOf;
using core::IsEmpty;
using core::UnionOf;

// Beyond one mark per this many pixels, filling a canvas whole is about as
// quick as putting its marked pixels back one by one.
constexpr std::size_t kPixelsPerMark = 8;

// Rows of 0x00RRGGBB pixels, width apart. A repaint erases the whole client
// area and draws a curve over a small share of it, so a canvas remembers
// what it drew on a plain background: while plain, every pixel is background
// except those at the offsets in marks, and erasing in that colour puts back
// only those instead of filling every pixel.
struct Canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool plain = false;
    std::uint32_t background = 0;
    std::uint32_t* marks = nullptr;  // room for markCapacity offsets, or null
    std::size_t markCount = 0;
    std::size_t markCapacity = 0;
};

// Fills area, which lies inside the canvas, with pixel.
void Fill(Canvas& canvas, const RECT& area, std::uint32_t pixel);
// Sets the points that lie inside the canvas to pixel; returns the rectangle
// they span (empty when none does).
RECT Draw(Canvas& canvas, const core::DisplayPoint* points, int count, std::uint32_t pixel);
// Copies area from a canvas of the same size.
void Copy(const Canvas& from, Canvas& to, const RECT& area);

// The part of a canvas being painted that is older than the newest picture
// and that the paint has not filled yet, in pieces.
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

}  // namespace winlite::wayland
