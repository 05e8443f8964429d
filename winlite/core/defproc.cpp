// DefWindowProcA: what a window does with the messages its procedure leaves.
#include "core/core.h"
#include "core/painting.h"

namespace winlite::core {

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_CLOSE:
        // A layer watching the calls sees it through WatchDestroyWindow.
        core::DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        return EraseBackground(window, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_PAINT: {
        // Painting nothing still validates, or WM_PAINT would come forever.
        PAINTSTRUCT paint;
        core::BeginPaint(window, &paint);
        core::EndPaint(window, &paint);
        return 0;
    }
    default:
        return 0;
    }
}

}  // namespace winlite::core
