// The recording backend's Windows-API entry points: each logs the call with
// its arguments, then hands it to the core, as the real program's entry
// points (core/api.cpp) do without the log. Logging lives only here; the core
// carries one hook for it, WatchDestroyWindow, so that the destruction its
// default procedure makes is logged too.
#include <windows.h>

#include "core/core.h"
#include "core/painting.h"
#include "recording/log.h"

namespace core = winlite::core;
using winlite::recording::CallKind;
using winlite::recording::Log;
using winlite::recording::LoggedAt;
using winlite::recording::LogText;

int WINAPI GetSystemMetrics(int index)
{
    // While logging is off, the write lands in a scratch call that is not kept.
    LoggedAt(Log(CallKind::GetSystemMetrics)).a = index;
    return core::GetSystemMetrics(index);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // Only the kind of call is logged, not the instance or the name.
    Log(CallKind::LoadIcon);
    return core::LoadIconA(instance, name);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    Log(CallKind::LoadCursor);
    return core::LoadCursorA(instance, name);
}

HGDIOBJ WINAPI GetStockObject(int object)
{
    LoggedAt(Log(CallKind::GetStockObject)).a = object;
    return core::GetStockObject(object);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    // The class name is logged even when the injected failure then returns 0 without registering
    // anything. A null description logs no text.
    LogText(Log(CallKind::RegisterClass),
            windowClass != nullptr ? windowClass->lpszClassName : nullptr);
    // Set by the tests through FailRegisterClass; when set, the core is not called.
    if (winlite::recording::RegisterClassFails()) {
        return 0;
    }
    return core::RegisterClassA(windowClass);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void* param)
{
    // The entry is logged before the core runs, so calls made from the procedure's WM_CREATE and
    // WM_SIZE follow it in the log.
    const std::size_t place = Log(CallKind::CreateWindow);
    winlite::recording::Call& call = LoggedAt(place);
    call.a = x;
    call.b = y;
    call.c = width;
    call.d = height;
    // The style goes in value; the extended style, class name, parent, menu, instance and param
    // are not logged.
    call.value = style;
    LogText(place, windowName);
    const HWND window = core::CreateWindowExA(exStyle, className, windowName, style, x, y, width,
                                              height, parent, menu, instance, param);
    // CreatedWindow ignores null, so a failed creation leaves the earlier main window in place.
    winlite::recording::CreatedWindow(window);
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int showCommand)
{
    LoggedAt(Log(CallKind::ShowWindow)).a = showCommand;
    return core::ShowWindow(window, showCommand);
}

// Logging here as well would record each call twice.
BOOL WINAPI DestroyWindow(HWND window)
{
    // Logged by the core's destroy watcher (recording.cpp), which also sees
    // the default procedure's DestroyWindow.
    return core::DestroyWindow(window);
}

BOOL WINAPI GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    // The place is reserved before the core runs and filled in afterwards, so any calls the core
    // logs meanwhile come after this entry.
    const std::size_t place = Log(CallKind::GetMessage);
    const BOOL result = core::GetMessageA(message, window, filterMin, filterMax);
    winlite::recording::Call& call = LoggedAt(place);
    // A negative result, or a null message, logs 0 as the message.
    call.a = result >= 0 && message != nullptr ? message->message : 0;
    call.b = result;
    return result;
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    // A null message logs 0.
    LoggedAt(Log(CallKind::DispatchMessage)).a = message != nullptr ? message->message : 0;
    return core::DispatchMessageA(message);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    winlite::recording::Call& call = LoggedAt(Log(CallKind::DefWindowProc));
    call.a = message;
    // wParam goes in value and lParam in b, next to the message in a.
    call.value = wParam;
    call.b = lParam;
    return core::DefWindowProcA(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode)
{
    LoggedAt(Log(CallKind::PostQuitMessage)).a = exitCode;
    core::PostQuitMessage(exitCode);
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    winlite::recording::Call& call = LoggedAt(Log(CallKind::InvalidateRect));
    call.a = erase;
    // A null rect, which asks for the whole client area, is logged as 1.
    call.b = rect == nullptr ? 1 : 0;
    return core::InvalidateRect(window, rect, erase);
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    // Logged before the core runs: erasing sends WM_ERASEBKGND from inside.
    LoggedAt(Log(CallKind::BeginPaint)).a = core::ErasePending(window) ? 1 : 0;
    return core::BeginPaint(window, paint);
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    // Logged before the core runs, ahead of anything logged while the paint is finished.
    Log(CallKind::EndPaint);
    return core::EndPaint(window, paint);
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect)
{
    const std::size_t place = Log(CallKind::GetClientRect);
    const BOOL result = core::GetClientRect(window, rect);
    // The size is logged only on success, so a failed call keeps Call's defaults in c and d.
    if (result != FALSE) {
        LoggedAt(place).c = rect->right;
        LoggedAt(place).d = rect->bottom;
    }
    return result;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    // Logged before the handle is checked, so a call for an unknown window is recorded too.
    LogText(Log(CallKind::SetWindowText), text);
    return core::SetWindowTextA(window, text);
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    // Passed on without a log entry.
    return core::AdjustWindowRect(rect, style, menu);  // not a call the shell makes
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color)
{
    // The coordinates and colour are logged; the device context is not.
    winlite::recording::Call& call = LoggedAt(Log(CallKind::SetPixel));
    call.a = x;
    call.b = y;
    call.value = color;
    return core::SetPixel(dc, x, y, color);
}
