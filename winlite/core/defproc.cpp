// DefWindowProcA: what a window does with the messages its procedure leaves.
#include "core/core.h"
#include "core/painting.h"

namespace winlite::core {

namespace {
constexpr LPARAM kAltBit = LPARAM{1} << 29;  // lParam: Alt held with the key
}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close, through the window menu's command.
        if (wParam == VK_F4 && (lParam & kAltBit) != 0) {
            core::PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are the platform's own.
        if ((wParam & 0xFFF0U) == SC_CLOSE) {
            core::SendMessage(window, WM_CLOSE, 0, 0);
        }
        return 0;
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
