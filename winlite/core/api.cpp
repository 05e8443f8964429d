// The Windows-API entry points of a real program: each hands straight to
// the core. The tests' recorder has its own (recording/api.cpp), which logs
// each call first; the running program pays nothing for that.
#include <windows.h>

#include "core/core.h"
#include "core/painting.h"

namespace core = winlite::core;

// Gives 0 when the class, its name or its procedure is null, when the name is too long or already
// registered (ignoring case), or when every slot is taken; otherwise an atom from 0xC001 up.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    return core::RegisterClassA(windowClass);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void* param)
{
    return core::CreateWindowExA(exStyle, className, windowName, style, x, y, width, height,
                                 parent, menu, instance, param);
}

BOOL WINAPI ShowWindow(HWND window, int showCommand)
{
    return core::ShowWindow(window, showCommand);
}

// WM_CLOSE in the default procedure calls core::DestroyWindow directly and never passes through
// this entry point.
BOOL WINAPI DestroyWindow(HWND window)
{
    return core::DestroyWindow(window);
}

// Fails with -1 when nothing is queued and the display's Wait reports that no event can ever come.
BOOL WINAPI GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    return core::GetMessageA(message, window, filterMin, filterMax);
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    return core::DispatchMessageA(message);
}

// Messages other than Alt+F4, WM_SYSCOMMAND SC_CLOSE, WM_CLOSE, WM_ERASEBKGND and WM_PAINT return
// 0 and do nothing.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return core::DefWindowProcA(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode)
{
    core::PostQuitMessage(exitCode);
}

int WINAPI GetSystemMetrics(int index)
{
    return core::GetSystemMetrics(index);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    return core::LoadIconA(instance, name);
}

// Both arguments are ignored: every name gives the same arrow cursor handle.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return core::LoadCursorA(instance, name);
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return core::InvalidateRect(window, rect, erase);
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    return core::BeginPaint(window, paint);
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    return core::EndPaint(window, paint);
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect)
{
    return core::GetClientRect(window, rect);
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    return core::SetWindowTextA(window, text);
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return core::AdjustWindowRect(rect, style, menu);
}

// Indexes 0 to 4 give the white, light grey, grey, dark grey and black brushes; any other index
// gives null.
HGDIOBJ WINAPI GetStockObject(int object)
{
    return core::GetStockObject(object);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color)
{
    return core::SetPixel(dc, x, y, color);
}
