// The device context of BeginPaint: the area the paint may draw on and the
// points SetPixel collected, handed to the display a batch of one colour at
// a time. SetPixel is inline here because it runs for every point: no
// virtual call and no heap per pixel, only a bounds check and a store.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/display.h"
#include "core/region.h"

namespace winlite::core {

struct Window;

constexpr int kBatchSize = 2048;  // points handed to the display at once
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // the platform's CLR_INVALID
constexpr COLORREF kColorMask = 0x00FFFFFF;
// Points have 16-bit coordinates, as on X; larger client areas are drawn up
// to this edge.
constexpr int kMaxCoordinate = 32767;

struct PaintContext {
    Window* window = nullptr;  // the window between BeginPaint and EndPaint
    // What this paint may draw on: the invalid area BeginPaint took, inside
    // the client. Empty whenever no paint is under way, so SetPixel needs no
    // other check.
    Region clip;
    COLORREF color = 0;  // of the points collected
    int count = 0;
    DisplayPoint points[kBatchSize] = {};
};

extern PaintContext gPaint;

// The one device context, which draws on the window being painted.
inline HDC PaintDc()
{
    return reinterpret_cast<HDC>(&gPaint);
}

// Hands the collected points to the display.
void FlushPoints();

// Fills the area being painted with the window's class brush (the default
// answer to WM_ERASEBKGND); false without a brush or outside that paint.
bool EraseBackground(HWND window, HDC dc);

inline COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    PaintContext& paint = gPaint;
    if (dc != PaintDc() || !paint.clip.Contains(x, y)) {
        return kInvalidColor;
    }
    if (paint.count == kBatchSize || (paint.count > 0 && paint.color != color)) {
        FlushPoints();
    }
    paint.color = color;
    // The clip lies inside 0..kMaxCoordinate, so the coordinates fit.
    paint.points[paint.count] =
        DisplayPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    ++paint.count;
    return color & kColorMask;
}

}  // namespace winlite::core
