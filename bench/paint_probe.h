// Included ahead of the window procedure's source (probed_wndproc.cpp) for
// the latency driver: routes the paint's platform calls through timing
// wrappers, so the shell itself stays exactly as shipped.
#pragma once

#include <windows.h>

HDC ProbeBeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL ProbeEndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL ProbeSetWindowTextA(HWND window, LPCSTR text);

#define BeginPaint ProbeBeginPaint
#define EndPaint ProbeEndPaint
#define SetWindowTextA ProbeSetWindowTextA
