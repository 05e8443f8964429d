// Start-up: registers the window class, opens the main window and runs the
// message loop until the quit message arrives.
#include <windows.h>

#include "shell/wndproc.h"

namespace {

constexpr int kWindowLeft = 80;
constexpr int kWindowTop = 0;
constexpr int kExitClassFailed = 1;
constexpr int kExitWindowFailed = 2;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR /*commandLine*/,
                   int showCommand)
{
    const int screenSide = GetSystemMetrics(SM_CYFULLSCREEN);
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);

    WNDCLASSA windowClass = {};
    windowClass.style = 0;  // resizing is handled by WM_SIZE, not by class redraw styles
    windowClass.lpfnWndProc = CurveWndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kCurveClassName;

    if (previousInstance == nullptr && RegisterClassA(&windowClass) == 0) {
        return kExitClassFailed;
    }

    HWND window = CreateWindowExA(0, kCurveClassName, "", WS_OVERLAPPEDWINDOW, kWindowLeft,
                                  kWindowTop, screenSide, screenSide + captionHeight, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) {
        return kExitWindowFailed;
    }
    ShowWindow(window, showCommand);

    // No TranslateMessage: keys arrive only as WM_KEYDOWN with virtual-key codes.
    // A retrieval error (-1) ends the loop as well instead of spinning on it.
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
