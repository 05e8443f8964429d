// Invalid areas and painting: InvalidateRect, BeginPaint with its erase,
// EndPaint, and the point batches SetPixel (painting.h) fills.
#include "core/painting.h"

#include <cstring>

#include "core/core.h"
#include "core/state.h"

namespace winlite::core {

// The one paint under way, whose address is the HDC that PaintDc hands out; its window is set only
// between BeginPaint and EndPaint, and its clip is empty otherwise.
PaintContext gPaint;

namespace {

// The clip is held to this edge so that every point SetPixel accepts fits the 16-bit coordinates
// of DisplayPoint.
int AtMostMaxCoordinate(int value)
{
    return value < kMaxCoordinate ? value : kMaxCoordinate;
}

}  // namespace

void Invalidate(Window& window, const RECT& area, bool erase, bool wholeClient)
{
    // Only the client area can be invalid.
    const RECT inside = {area.left > 0 ? area.left : 0, area.top > 0 ? area.top : 0,
                         area.right < window.clientWidth ? area.right : window.clientWidth,
                         area.bottom < window.clientHeight ? area.bottom : window.clientHeight};
    // An area that is empty inside the client still marks the window pending when the whole client
    // was asked for; for example InvalidateRect with a null rect on a 0 by 0 client adds no
    // rectangle but still yields a WM_PAINT.
    if (!IsEmpty(inside)) {
        window.invalid.Add(inside);
    } else if (!wholeClient) {
        return;
    }
    window.paintPending = true;
    // A request to erase sticks until BeginPaint clears it, even if later invalidations do not ask
    // for it.
    window.erase = window.erase || erase;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    Window* window = FindWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    const RECT whole = {0, 0, window->clientWidth, window->clientHeight};
    Invalidate(*window, rect != nullptr ? *rect : whole, erase != FALSE, rect == nullptr);
    return TRUE;
}

void OnExposed(DisplayWindow id, const RECT& area)
{
    if (Window* window = FindDisplayWindow(id)) {
        // Exposed areas have lost their picture, so they are always erased.
        Invalidate(*window, area, true, false);
    }
}

bool PaintPending(HWND handle)
{
    const Window* window = FindWindow(handle);
    return window != nullptr && window->paintPending;
}

bool ErasePending(HWND handle)
{
    const Window* window = FindWindow(handle);
    return window != nullptr && window->erase;
}

void FlushPoints()
{
    PaintContext& paint = gPaint;
    if (paint.count > 0 && paint.window != nullptr) {
        gState.display->DrawPoints(paint.window->id, paint.points, paint.count, paint.color);
    }
    // The count is reset even without a window, so points left over from an abandoned paint are
    // dropped.
    paint.count = 0;
}

void AbandonPaint()
{
    gPaint.window = nullptr;
    gPaint.clip.Clear();
    gPaint.count = 0;
}

void AbandonPaint(const Window& window)
{
    // A paint of some other window stays under way.
    if (gPaint.window == &window) {
        AbandonPaint();
    }
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    Window* window = FindWindow(handle);
    if (window == nullptr || paint == nullptr) {
        return nullptr;
    }
    std::memset(paint, 0, sizeof *paint);
    // There is only one device context, so a paint still open is ended before this one starts.
    if (gPaint.window != nullptr) {
        core::EndPaint(HandleOf(*gPaint.window), paint);
    }

    // Drawing reaches only the invalid area, which from now on is valid.
    gPaint.window = window;
    gPaint.clip = window->invalid;
    gPaint.clip.ClipTo(AtMostMaxCoordinate(window->clientWidth),
                       AtMostMaxCoordinate(window->clientHeight));
    gPaint.count = 0;
    const bool erase = window->erase;
    // The invalid area is cleared after it is copied to the clip, so invalidations made while
    // painting schedule another WM_PAINT.
    window->invalid.Clear();
    window->paintPending = false;
    window->erase = false;

    const HDC dc = PaintDc();
    paint->hdc = dc;
    paint->rcPaint = gPaint.clip.Bounds();
    if (erase) {
        // The procedure may erase itself; DefWindowProcA uses the class brush.
        paint->fErase =
            window->procedure(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0
                ? TRUE
                : FALSE;
    }
    return dc;
}

bool EraseBackground(HWND handle, HDC dc)
{
    const Window* window = FindWindow(handle);
    if (window == nullptr || window != gPaint.window || dc != PaintDc() ||
        !window->hasBackground) {
        return false;
    }
    // Points set before the erase go to the display first, so the fill covers them in order.
    FlushPoints();
    const Region& area = gPaint.clip;
    for (int i = 0; i < area.Count(); ++i) {
        gState.display->FillRectangle(window->id, area[i], window->background);
    }
    return true;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* /*paint*/)
{
    Window* window = FindWindow(handle);
    if (window == nullptr || window != gPaint.window) {
        return FALSE;
    }
    // Collected points must reach the display before it is told the paint has ended.
    FlushPoints();
    gState.display->EndPaint(window->id);
    gPaint.window = nullptr;
    gPaint.clip.Clear();
    return TRUE;
}

}  // namespace winlite::core
