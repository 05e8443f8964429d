// winlite's core: the platform's window semantics, written once, with no
// display code. Every backend stands on it.
//
//   shell (WinMain, window procedure)
//     | Windows API (winlite/include/windows.h)
//   entry points: core/api.cpp for a real program, recording/api.cpp for tests
//     |
//   core: classes, windows and client sizes, the message queue (posted and
//     | sent messages, the quit message), invalid areas, WM_PAINT, BeginPaint
//     | and EndPaint with erase, DefWindowProcA, titles, the paint's device
//     | context and its point batches
//     | Display (core/display.h)
//   display: X11 (winlite/x11), Wayland (winlite/wayland), a browser canvas
//     | (winlite/web), the tests' recorder (winlite/recording)
//   support shared by displays (winlite/support): keyboard rules, code-page
//     text, the pixel canvas
//
// The core holds every rule of the platform that does not depend on where
// windows appear; a display only reports what its platform knows (a key's
// codes and state, the screen, work area and frame) and draws. No display
// writes a WM_* or SM_* number. The core calls no entry point and no
// display library, so it links on its own (tests/unit/core_links_alone.cpp).
//
// A message travels display event -> core -> window procedure -> core ->
// display: the display turns its event into a core event (OnKey, OnExposed,
// ...), the core queues or sends the message, GetMessageA and DispatchMessageA
// hand it to the procedure, the procedure's calls (InvalidateRect, SetPixel,
// SetWindowTextA) change the core's state, and the core asks the display to
// draw and show the result. See core/display.h for a key press step by step.
//
// The rules kept here, as the platform has them:
// - GetMessageA returns posted messages in order; when none waits it takes the
//   display's events that have arrived, then the quit message once the queue
//   is empty, then WM_PAINT for a window on screen with an invalid area, and
//   only then waits for the display.
// - WM_CREATE and WM_SIZE are sent (the procedure runs at once); a resize by
//   the display sends WM_SIZE from inside the resize.
// - Invalid areas add up until BeginPaint takes them; BeginPaint erases
//   through WM_ERASEBKGND, whose default fills the area with the class brush;
//   SetPixel draws only inside the area being painted and inside the client.
// - The core keeps the key state table: which keys are down (Shift, Ctrl and
//   Alt by side). A press posts WM_KEYDOWN, a release WM_KEYUP; with Alt held
//   (and no Ctrl), for Alt itself and for F10 they are WM_SYSKEYDOWN and
//   WM_SYSKEYUP, and Alt's release is a system key only when no other system
//   key came since its press. lParam holds the repeat count 1, the scan code,
//   the extended flag, Alt held, whether the key was down before (a display's
//   auto-repeat is another press) and whether it is released. Losing the
//   keyboard forgets every key down, posting nothing. Displays report only
//   the key and whether it went down or up.
// - The system metrics come from the display's screen, work area and frame.
// - LoadIconA finds an icon among the resources built into the program
//   (resources.h; winlite_add_resources makes them from the .ico files that
//   the Windows executable embeds) and decodes it; a window's description
//   carries its class's icon image for the display to show. Unknown names
//   and numbered resources give null.
// - DefWindowProcA turns Alt+F4 (WM_SYSKEYDOWN) into WM_SYSCOMMAND SC_CLOSE,
//   that into WM_CLOSE, and WM_CLOSE into the core's DestroyWindow (the core
//   calls no entry point, so it links on its own); destruction sends
//   WM_DESTROY, and a procedure that posts the quit message there ends the loop.
// - ShowWindow's command is decided here (hidden, normal, minimised,
//   maximised); the display only shows the window so.
//
// The functions below have the API's names and shapes; the entry points of
// windows.h hand straight to them. Their definitions are split by concern:
// classes.cpp, resources.cpp, metrics.cpp, windows.cpp, messages.cpp, keys.cpp,
// painting.cpp (with painting.h for SetPixel), defproc.cpp.
#pragma once

#include <windows.h>

#include "core/display.h"

namespace winlite::core {

// ---- Classes and stock objects (classes.cpp), icons (resources.cpp) -----------
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// The icon built into the program under this name, or null.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);
// The handle a display's start-up gives WinMain for the running program. The
// core keeps no modules and finds resources by name alone, so it only has to
// be the same handle every time and not null.
HINSTANCE ProgramInstance();

// ---- Metrics (metrics.cpp), made from the display's ScreenFacts ---------------
int GetSystemMetrics(int index);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// ---- Windows (windows.cpp) ------------------------------------------------------
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
BOOL ShowWindow(HWND window, int showCommand);
BOOL DestroyWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL SetWindowTextA(HWND window, LPCSTR text);

// ---- Messages (messages.cpp) ----------------------------------------------------
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);
LRESULT DispatchMessageA(const MSG* message);
void PostQuitMessage(int exitCode);
// Appends a message to the queue, as PostMessageA does.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once, as SendMessageA does; 0 for no window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Painting (painting.cpp, painting.h) ------------------------------------------
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// SetPixel is inline in core/painting.h: it runs for every point.

// ---- The default procedure (defproc.cpp) ------------------------------------------
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- For backends and tests ---------------------------------------------------
// Forgets every class, window, queued message and the quit message without
// calling any procedure or the display (whose windows are gone with it).
void Reset();
// The class registered under this name (ignoring case), or null.
const WNDCLASSA* RegisteredClass(const char* name);
// Whether the window owes a WM_PAINT, and whether that paint erases first.
bool PaintPending(HWND window);
bool ErasePending(HWND window);
// The display's id of a live window, or kNoDisplayWindow.
DisplayWindow DisplayWindowOf(HWND window);
// Calls watcher at the start of every DestroyWindow, the program's own and
// the default procedure's, so that a layer watching the calls sees both;
// null stops it. Kept across Reset.
using DestroyWatcher = void (*)(HWND window);
void WatchDestroyWindow(DestroyWatcher watcher);
// Calls watcher with every key a display reports for a live window, and
// whether that key was down before (a press of a key that is down is an
// auto-repeat), so that a test's layer sees what the display reported; null
// stops it. Kept across Reset.
using KeyWatcher = void (*)(const KeyEvent& key, bool wasDown);
void WatchKeys(KeyWatcher watcher);

}  // namespace winlite::core
