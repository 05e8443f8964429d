// The main window's procedure: painting the curve and the title, resizing,
// and the keyboard commands.
#include "shell/wndproc.h"

#include "curve/settings.h"
#include "curve/trace.h"

const char kCurveClassName[] = "WyrenoWndCls";

namespace {

using StepOperation = void (*)(curve::CurveSettings&);

struct KeyBinding {
    WPARAM key;
    StepOperation step;
};

// Arrows and paging keys, and letter pairs that lie one above the other:
// the upper letter increases, the lower one decreases.
const KeyBinding kKeyBindings[] = {
    {VK_RIGHT, curve::IncreaseRing},      {'S', curve::IncreaseRing},
    {VK_LEFT, curve::DecreaseRing},       {'X', curve::DecreaseRing},
    {VK_UP, curve::IncreaseWheel},        {'D', curve::IncreaseWheel},
    {VK_DOWN, curve::DecreaseWheel},      {'C', curve::DecreaseWheel},
    {VK_HOME, curve::IncreasePenCoarse},  {'F', curve::IncreasePenCoarse},
    {VK_END, curve::DecreasePenCoarse},   {'V', curve::DecreasePenCoarse},
    {VK_PRIOR, curve::IncreasePenFine},   {'G', curve::IncreasePenFine},
    {VK_NEXT, curve::DecreasePenFine},    {'B', curve::DecreasePenFine},
};

void RedrawAll(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
}

void OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);

    const curve::CurveSettings& settings = curve::Settings;
    const COLORREF color = settings.penColor;
    // Successive points often fall on the same pixel; setting it again to the
    // colour it was just given changes nothing, so only the first is set.
    int lastX = -1;  // traced points are never negative
    int lastY = -1;
    const int shownWheel = curve::TraceCurve(
        client.right, client.bottom, settings, [dc, color, &lastX, &lastY](int x, int y) {
            if (x != lastX || y != lastY) {
                SetPixel(dc, x, y, color);
                lastX = x;
                lastY = y;
            }
        });
    EndPaint(window, &paint);

    curve::FormatStatus(settings.ringSize, shownWheel, settings.penPercent);
    SetWindowTextA(window, curve::TitleText);
}

void OnKeyDown(HWND window, WPARAM key)
{
    // Only the main keyboard's digits; the keypad has codes of its own.
    if (key >= '0' && key <= '9') {
        curve::SelectColor(curve::Settings, static_cast<int>(key - '0'));
        RedrawAll(window);
        return;
    }
    if (key == VK_ESCAPE) {
        DestroyWindow(window);
        return;
    }
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.key == key) {
            binding.step(curve::Settings);
            RedrawAll(window);  // also at a bound, where nothing changed
            return;
        }
    }
}

}  // namespace

LRESULT CALLBACK CurveWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        RedrawAll(window);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, wParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
