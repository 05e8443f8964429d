// The core's tables: window classes, windows and the message queue. Fixed
// arrays apart from the queue, so that painting and most calls never touch
// the heap. Internal to the core.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>

#include "core/display.h"
#include "core/region.h"

namespace winlite::core {

constexpr int kMaxClasses = 8;
constexpr int kMaxWindows = 8;
constexpr std::size_t kClassNameSize = 256;  // the platform's limit, with the zero
constexpr std::size_t kTitleSize = 1024;     // bytes of a title kept, with the zero
constexpr std::size_t kKeyCount = 256;       // virtual-key codes

struct WindowClass {
    bool registered = false;
    char name[kClassNameSize] = {};
    WNDCLASSA description = {};  // as registered; lpszClassName points at name
};

struct Window {
    bool alive = false;
    bool destroying = false;  // WM_DESTROY is under way
    bool shown = false;       // ShowWindow made it visible
    bool onScreen = false;    // the display shows it; only then does it paint
    DisplayWindow id = kNoDisplayWindow;
    WNDPROC procedure = nullptr;
    bool hasBackground = false;  // the class brush, as a colour
    COLORREF background = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    // A WM_PAINT is owed. Also with an empty invalid area, when the whole of
    // an empty client area was invalidated: the procedure still paints what
    // lies outside it (the shell's title).
    bool paintPending = false;
    bool erase = false;  // the invalid area is erased at BeginPaint
    Region invalid;
    char title[kTitleSize] = {};
};

struct State {
    Display* display = nullptr;
    WindowClass classes[kMaxClasses];
    Window windows[kMaxWindows];
    std::deque<MSG> queue;  // posted messages, in order
    bool quitPosted = false;
    int quitCode = 0;
    // The key state table: which keys are down, Shift, Ctrl and Alt by side.
    bool keyDown[kKeyCount] = {};
    // Alt went down and no system key came since: its release is one too.
    bool altAlone = false;
};

extern State gState;

// Handles are the addresses of the core's own objects.
inline HWND HandleOf(const Window& window)
{
    return reinterpret_cast<HWND>(const_cast<Window*>(&window));
}

// The registered class of this name (ignoring case), or null.
const WindowClass* FindClass(const char* name);
// Names of classes and resources compare without regard to ASCII case.
bool SameName(const char* first, const char* second);
// What the class's resources stand for: a stock brush's colour (false for a
// brush that is none), a loaded icon's image (null for none), the arrow cursor.
bool BrushColor(HBRUSH brush, COLORREF* color);
const IconImage* IconImageOf(HICON icon);
bool IsArrowCursor(HCURSOR cursor);

// The live window behind a handle, or null.
Window* FindWindow(HWND handle);
// The live window the display knows by this id, or null.
Window* FindDisplayWindow(DisplayWindow id);

// Adds the part of area inside the client area to the window's invalid area.
// wholeClient marks a request for the whole client area, owed a WM_PAINT even
// when that area is empty.
void Invalidate(Window& window, const RECT& area, bool erase, bool wholeClient);

// Runs the window's destruction: WM_DESTROY, then the display's window
// (unless it is gone already), then the messages still queued for it.
BOOL Destroy(Window& window, bool displayWindowGone);

// What the display knows of its screen (nothing without a display), and a
// system metric made from it: one question to the display serves several.
ScreenFacts DisplayScreen();
int MetricOf(const ScreenFacts& screen, int index);

// Forgets the window being painted without drawing what it collected.
void AbandonPaint(const Window& window);

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);

}  // namespace winlite::core
