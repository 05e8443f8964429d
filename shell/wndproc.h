// The main window's procedure and the names it shares with start-up.
#pragma once

#include <windows.h>

extern const char kCurveClassName[];

LRESULT CALLBACK CurveWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
