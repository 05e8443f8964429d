// The display interface of winlite: what the core asks of the place where
// windows appear (an X server, a Wayland compositor, a browser canvas, the
// tests' recorder), and the events such a place hands back to the core.
//
// The core holds the platform's window semantics once: classes, windows and
// their client sizes, the message queue, key messages, system metrics, icon
// resources, invalid areas, painting and the default procedure. A display
// holds only what is its own: its windows and their properties (title, the
// class's icon image), drawing, and turning its events into the few core
// events declared at the end of this file. It reports keys and its screen as
// facts (KeyEvent, ScreenFacts), never as WM_* or SM_* values; it never calls
// a window procedure and never queues a message itself.
//
// How a message travels: display event -> core -> window procedure -> core
// -> display. For a key press on X:
//   1. GetMessageA finds the queue empty and asks the display to Poll (or,
//      with nothing else to do, to Wait); the display reads the X KeyPress
//      and reports the key (virtual-key code, scan code, state) to OnKey;
//      the core queues WM_KEYDOWN with the lParam it makes from them.
//   2. GetMessageA returns it; DispatchMessageA hands it to the procedure.
//   3. The procedure calls InvalidateRect; the core adds to the window's
//      invalid area. When nothing else waits, GetMessageA makes up WM_PAINT.
//   4. BeginPaint erases through WM_ERASEBKGND (DefWindowProcA asks the
//      display to FillRectangle the invalid area in the class colour);
//      SetPixel collects points clipped to that area in the core, and hands
//      them over DrawPoints a batch of one colour at a time; EndPaint hands
//      the last batch and tells the display the paint is over.
//
// A display is an object with the virtual functions below; its start-up
// hands it to the core with UseDisplay before WinMain runs. The core calls
// it per window or per batch of points, never per pixel.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace winlite::core {

// A display's own name for one of its windows (an X window id, an index...).
using DisplayWindow = std::uintptr_t;
constexpr DisplayWindow kNoDisplayWindow = 0;

// An icon as loaded from the program's resources, for a display to show it.
struct IconImage {
    int width;
    int height;
    const std::uint32_t* pixels;  // 0xAARRGGBB, rows top down; alpha 0 is transparent
    // The icon's file (.ico) as built in, for displays that show image files.
    const unsigned char* file;
    std::size_t fileSize;
};

// What a display needs to open a window for CreateWindowExA.
struct WindowDescription {
    int x;             // where the window's frame goes, in screen pixels
    int y;
    int clientWidth;   // the client size asked for: the whole window's size
    int clientHeight;  // less the display's Frame(), never below 0
    const char* title;      // Windows-1250 bytes, zero-terminated, never null
    const char* className;  // as registered, never null
    const IconImage* icon;  // the class's icon (LoadIconA), or null
    bool arrowCursor;       // the class has the arrow cursor (LoadCursorA)
    bool hasBackground;     // the class has a background brush of this colour
    COLORREF background;    // 0x00BBGGRR
};

// What the display made of it.
struct OpenedWindow {
    DisplayWindow id;  // kNoDisplayWindow when the window could not be opened
    int clientWidth;   // the client size the window really has
    int clientHeight;
    bool onScreen;     // visible at once; otherwise OnScreenChanged says when
};

// One point to draw, in client coordinates, already clipped by the core.
struct DisplayPoint {
    std::int16_t x;
    std::int16_t y;
};

// The thickness of the frame a display puts around a client area (caption
// included in top), as AdjustWindowRect adds it and CreateWindowExA takes it off.
struct FrameSize {
    int left;
    int top;
    int right;
    int bottom;
};

// A classic frame (4-pixel borders, a 19-pixel caption): what a display
// reports where nothing tells it the frame its windows really get.
constexpr FrameSize kClassicFrame{4, 23, 4, 4};

// What a display knows of its screen; the core makes every system metric
// from it. A width or height of 0 means the display knows no screen size,
// and its windows are not limited to one.
struct ScreenFacts {
    int width;        // the whole screen, in pixels
    int height;
    RECT workArea;    // the part of the screen that panels and docks leave free
    FrameSize frame;  // the window manager's frame around a client area
};

// One key press or release as the platform's keyboard reports it: an
// auto-repeat is another press. The core keeps which keys are down and makes
// the key message and its lParam from it (winlite/support/keyboard.h makes
// it from XKB's key codes and symbols for the X11 and Wayland displays).
struct KeyEvent {
    UINT virtualKey;  // the platform's virtual-key code; 0 for a key without one
    UINT scanCode;    // the PC keyboard's set 1 scan code, without the 0xE0 prefix
    bool extended;    // the key sends the 0xE0 prefix (arrows, paging keys, right Ctrl...)
    bool pressed;     // pressed (also an auto-repeat) or released
    bool alt;         // the platform's Alt modifier is held (AltGr is not Alt)
    bool control;     // the platform's Ctrl modifier is held
    DWORD time;       // the event's time in milliseconds
};

// How ShowWindow wants a window shown, decided by the core from its command.
enum class ShowState {
    Hidden,
    Normal,
    Minimized,
    Maximized,
};

class Display {
public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display() = default;

    // ---- Windows ----------------------------------------------------------
    virtual OpenedWindow Open(const WindowDescription& window) = 0;
    // ShowWindow's decision; wasShown says whether ShowWindow had shown the
    // window before (a first showing may set how the window starts out).
    virtual void Show(DisplayWindow window, ShowState state, bool wasShown) = 0;
    // The core has already run the window's destruction (WM_DESTROY).
    virtual void Destroy(DisplayWindow window) = 0;
    // Windows-1250 bytes, zero-terminated; each display decodes as it needs.
    virtual void SetTitle(DisplayWindow window, const char* title) = 0;

    // ---- Painting (only between BeginPaint and EndPaint) -------------------
    // The area lies inside the client area.
    virtual void FillRectangle(DisplayWindow window, const RECT& area, COLORREF color) = 0;
    // count is 1 or more; every point lies inside the area being painted.
    virtual void DrawPoints(DisplayWindow window, const DisplayPoint* points, int count,
                            COLORREF color) = 0;
    // The paint is over: what was drawn must reach the screen from here on
    // without further calls (now, or when the display is next polled).
    virtual void EndPaint(DisplayWindow window) = 0;

    // ---- The screen --------------------------------------------------------
    virtual ScreenFacts Screen() = 0;

    // ---- Events -----------------------------------------------------------
    // Hands the next event that has already arrived to the core (through the
    // functions below) and returns true; returns false at once when none has.
    // One at a time, so that the messages of successive events keep their order.
    virtual bool Poll() = 0;
    // Blocks until an event arrives and hands it to the core; false when no
    // event can ever come (GetMessageA then fails with -1).
    virtual bool Wait() = 0;
};

// The display every window opens on; set by the program's start-up (the
// native one's or the web one's, or a test's), never by a display itself.
void UseDisplay(Display* display);

// ---- Events a display hands to the core -------------------------------------
// Each names the window by the display's id; ids the core does not know (a
// window destroyed meanwhile) are ignored.

// Posts the key's message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP or
// WM_SYSKEYUP) with its virtual-key code and lParam, and notes whether the
// key is down; a key without a virtual-key code posts nothing.
void OnKey(DisplayWindow window, const KeyEvent& key);

// The window no longer gets the keyboard: the core forgets which keys are
// down, posting nothing (their releases go elsewhere), so that the next press
// of a key held meanwhile is a new press.
void OnFocusLost(DisplayWindow window);

// The client area now has this size: sends WM_SIZE at once when it changed,
// as the platform sends it from inside the resize.
void OnResized(DisplayWindow window, int clientWidth, int clientHeight);

// Part of the client area must be drawn again: invalidates it with erase.
void OnExposed(DisplayWindow window, const RECT& area);

// The user asked to close the window: posts WM_CLOSE.
void OnCloseRequested(DisplayWindow window);

// The window appeared on or left the screen; it gets WM_PAINT only while on it.
void OnScreenChanged(DisplayWindow window, bool onScreen);

// The display's window is gone already (destroyed by someone else): the core
// still runs the destruction, so the procedure gets WM_DESTROY, and does not
// call Destroy.
void OnDestroyedOutside(DisplayWindow window);

}  // namespace winlite::core
