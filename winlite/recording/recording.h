// The recording backend of winlite: a window system without a display that
// logs every platform call in order, so tests can run WinMain and the window
// procedure directly and check exactly what the shell asked for.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace winlite::recording {

enum class CallKind {
    GetSystemMetrics,  // a = index
    LoadIcon,
    LoadCursor,
    GetStockObject,    // a = object
    RegisterClass,
    CreateWindow,      // a = x, b = y, c = width, d = height, value = style, text = title
    ShowWindow,        // a = show command
    GetMessage,        // a = message retrieved, b = result
    DispatchMessage,   // a = message
    DefWindowProc,     // a = message, value = wParam, b = lParam
    InvalidateRect,    // a = erase, b = 1 when the rectangle was null (whole client area)
    BeginPaint,        // a = erase
    GetClientRect,     // c = right, d = bottom
    SetPixel,          // a = x, b = y, value = colour
    EndPaint,
    SetWindowText,     // text = the bytes passed
    DestroyWindow,
    PostQuitMessage,   // a = exit code
};

struct Call {
    CallKind kind = CallKind::GetSystemMetrics;
    long long a = 0;
    long long b = 0;
    long long c = 0;
    long long d = 0;
    unsigned long long value = 0;
    std::string text;
};

// Forgets every window, class, queued message and recorded call, and sets the
// client size that windows get (the default is 600 x 600).
void Reset(int clientWidth = 600, int clientHeight = 600);

// Makes the next RegisterClassA or CreateWindowExA fail.
void FailRegisterClass(bool fail);
void FailCreateWindow(bool fail);

// Changes the client size of the window and sends it WM_SIZE, as a resize would.
void ResizeClient(HWND window, int clientWidth, int clientHeight);

// Appends a message to the queue that GetMessageA reads.
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends a message straight to the window's procedure, as SendMessageA would.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class registered under this name, or null.
const WNDCLASSA* RegisteredClass(const char* name);

// The main window created last, or null.
HWND MainWindow();

// True while the window has an invalid region waiting for WM_PAINT.
bool PaintPending(HWND window);

// Turns logging off and on (it is on after Reset); the window system keeps
// working either way. Off, the backend allocates nothing per call.
void SetRecording(bool on);

// The calls recorded since the last Reset or ClearCalls.
const std::vector<Call>& Calls();
void ClearCalls();

// Whether GetMessageA found nothing to deliver (no message, no paint, no quit);
// a real system would wait there, the recorder ends the loop instead.
bool QueueRanDry();

}  // namespace winlite::recording
