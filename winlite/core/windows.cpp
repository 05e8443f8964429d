// Windows: creation on the display, showing, destruction, client sizes and
// titles, and the display's events about its windows.
#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "core/state.h"

namespace winlite::core {
namespace {

// Answering WM_CREATE with this makes CreateWindowExA destroy the new window and return null; any
// other answer lets creation go on.
constexpr LRESULT kCreateFailed = -1;  // WM_CREATE's answer to abort creation

// Packs a client size into WM_SIZE's lParam, width in the low 16 bits and height above it: 600 by
// 400 gives (400 << 16) | 600 = 0x01900258.
LPARAM PackSize(int width, int height)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) |
                               (static_cast<std::uint32_t>(width) & 0xFFFFU));
}

// A frame wider than the window gives a client of 0, not a negative size: a window 6 wide with
// borders of 4 and 4 gets 0 rather than -2.
int AtLeastZero(int value)
{
    return value > 0 ? value : 0;
}

// The platform's window manager gives a new window at most the largest
// tracking size (the screen with the frame's borders around it); a display
// that does not know it answers 0, and its windows are not limited.
int LimitedTo(int size, int maxTrack)
{
    // A size of 2000 with a limit of 1032 becomes 1032, while a limit of 0 leaves 2000 as it is.
    return maxTrack > 0 && size > maxTrack ? maxTrack : size;
}

// What a show command asks for. SW_SHOWDEFAULT is the start-up's own command,
// which is to show normally wherever no other is given.
ShowState ShowStateOf(int showCommand)
{
    // SW_SHOWNORMAL, SW_SHOW, SW_RESTORE, SW_SHOWNA and any value not listed all mean Normal.
    switch (showCommand) {
    case SW_HIDE:
        return ShowState::Hidden;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return ShowState::Minimized;
    case SW_SHOWMAXIMIZED:
        return ShowState::Maximized;
    default:
        return ShowState::Normal;
    }
}

void StoreTitle(Window& window, const char* text)
{
    // The text must not be null; callers pass "" in its place.
    const std::size_t length = std::strlen(text);
    // Keeps at most kTitleSize - 1 = 1023 bytes so that the terminating zero always fits; a longer
    // title is cut there.
    const std::size_t kept = length < kTitleSize ? length : kTitleSize - 1;
    std::memcpy(window.title, text, kept);
    window.title[kept] = '\0';
}

}  // namespace

Window* FindWindow(HWND handle)
{
    // A null handle never matches, since handles are addresses of entries in the table.
    if (handle == nullptr) {
        return nullptr;
    }
    // Searches the kMaxWindows slots in turn. A slot that is not alive never matches, so the
    // handle of a destroyed window finds nothing while its slot stays free.
    for (Window& window : gState.windows) {
        if (window.alive && HandleOf(window) == handle) {
            return &window;
        }
    }
    return nullptr;
}

Window* FindDisplayWindow(DisplayWindow id)
{
    // No live window carries this id, because CreateWindowExA gives up when Open answers it.
    if (id == kNoDisplayWindow) {
        return nullptr;
    }
    for (Window& window : gState.windows) {
        if (window.alive && window.id == id) {
            return &window;
        }
    }
    return nullptr;
}

HWND CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName, DWORD /*style*/,
                     int x, int y, int width, int height, HWND /*parent*/, HMENU /*menu*/,
                     HINSTANCE /*instance*/, void* /*param*/)
{
    // Fails before a slot is taken if the class name is null or not registered, or if the core has
    // no display.
    const WindowClass* windowClass = className != nullptr ? FindClass(className) : nullptr;
    Display* display = gState.display;
    if (windowClass == nullptr || display == nullptr) {
        return nullptr;
    }
    Window* window = nullptr;
    // Takes the first free slot. With all kMaxWindows (8) in use, creation returns null.
    for (Window& candidate : gState.windows) {
        if (!candidate.alive) {
            window = &candidate;
            break;
        }
    }
    if (window == nullptr) {
        return nullptr;
    }

    // The sizes given are of the whole window, frame included.
    const ScreenFacts screen = DisplayScreen();
    // The outer size is limited first, and then the frame's borders are taken off to get the
    // client size asked of the display. With borders of 4, 23, 4 and 4, an outer 640 by 480 asks
    // for a client of 632 by 453.
    width = LimitedTo(width, MetricOf(screen, SM_CXMAXTRACK));
    height = LimitedTo(height, MetricOf(screen, SM_CYMAXTRACK));
    const FrameSize& frame = screen.frame;
    WindowDescription description = {};
    description.x = x;
    description.y = y;
    description.clientWidth = AtLeastZero(width - frame.left - frame.right);
    description.clientHeight = AtLeastZero(height - frame.top - frame.bottom);
    // A null window name becomes an empty title.
    description.title = windowName != nullptr ? windowName : "";
    description.className = windowClass->name;
    description.icon = IconImageOf(windowClass->description.hIcon);
    description.arrowCursor = IsArrowCursor(windowClass->description.hCursor);
    description.hasBackground =
        BrushColor(windowClass->description.hbrBackground, &description.background);
    // If Open answers kNoDisplayWindow, the slot is left untouched and still free.
    const OpenedWindow opened = display->Open(description);
    if (opened.id == kNoDisplayWindow) {
        return nullptr;
    }

    *window = Window{};
    window->alive = true;
    window->id = opened.id;
    window->onScreen = opened.onScreen;
    window->procedure = windowClass->description.lpfnWndProc;
    window->hasBackground = description.hasBackground;
    window->background = description.background;
    window->clientWidth = AtLeastZero(opened.clientWidth);
    window->clientHeight = AtLeastZero(opened.clientHeight);
    StoreTitle(*window, description.title);

    // As on the platform, creation sends WM_CREATE and then the first WM_SIZE.
    const HWND handle = HandleOf(*window);
    // The procedure may destroy the window during WM_CREATE, which clears the slot; that is why
    // alive is checked before WM_SIZE and again before the handle is returned.
    if (window->procedure(handle, WM_CREATE, 0, 0) == kCreateFailed) {
        Destroy(*window, false);
        return nullptr;
    }
    if (window->alive) {
        window->procedure(handle, WM_SIZE, SIZE_RESTORED,
                          PackSize(window->clientWidth, window->clientHeight));
    }
    // Also null when handling WM_SIZE destroyed the window.
    return window->alive ? handle : nullptr;
}

BOOL ShowWindow(HWND handle, int showCommand)
{
    Window* window = FindWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    // The answer is whether the window was visible before, and the display is told this too.
    // onScreen changes only when the display reports it through OnScreenChanged.
    const bool wasShown = window->shown;
    const ShowState state = ShowStateOf(showCommand);
    window->shown = state != ShowState::Hidden;
    gState.display->Show(window->id, state, wasShown);
    return wasShown ? TRUE : FALSE;
}

BOOL Destroy(Window& window, bool displayWindowGone)
{
    // A second call while WM_DESTROY runs, for example DestroyWindow from the procedure's own
    // WM_DESTROY, returns FALSE instead of recursing.
    if (window.destroying) {
        return FALSE;
    }
    window.destroying = true;
    // The paint in progress is dropped first. The procedure then gets WM_DESTROY while the window
    // is still alive, and only after that is the display window closed and the slot cleared.
    AbandonPaint(window);
    const HWND handle = HandleOf(window);
    window.procedure(handle, WM_DESTROY, 0, 0);
    if (!displayWindowGone) {
        gState.display->Destroy(window.id);
    }
    // Clearing the slot makes the handle unknown to FindWindow, frees the slot for CreateWindowExA
    // and resets destroying.
    window = Window{};
    // Messages still queued for it have no one to go to.
    std::erase_if(gState.queue, [handle](const MSG& message) { return message.hwnd == handle; });
    return TRUE;
}

namespace {
// There is one watcher: setting it again replaces the earlier one, and null turns watching off.
DestroyWatcher gDestroyWatcher = nullptr;  // kept across Reset
}  // namespace

void WatchDestroyWindow(DestroyWatcher watcher)
{
    gDestroyWatcher = watcher;
}

BOOL DestroyWindow(HWND handle)
{
    // The watcher sees every call before destruction runs, even one whose handle names no live
    // window.
    if (gDestroyWatcher != nullptr) {
        gDestroyWatcher(handle);
    }
    Window* window = FindWindow(handle);
    // An unknown handle gives FALSE and sends no WM_DESTROY.
    return window != nullptr ? Destroy(*window, false) : FALSE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    const Window* window = FindWindow(handle);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return TRUE;
}

BOOL SetWindowTextA(HWND handle, LPCSTR text)
{
    Window* window = FindWindow(handle);
    if (window == nullptr) {
        return FALSE;
    }
    // The display gets the stored title, which may be cut, rather than the caller's text.
    StoreTitle(*window, text != nullptr ? text : "");
    gState.display->SetTitle(window->id, window->title);
    return TRUE;
}

DisplayWindow DisplayWindowOf(HWND handle)
{
    const Window* window = FindWindow(handle);
    return window != nullptr ? window->id : kNoDisplayWindow;
}

// ---- Events from the display ------------------------------------------------------

void OnResized(DisplayWindow id, int clientWidth, int clientHeight)
{
    // Negative sizes count as 0, and WM_SIZE goes out only when the size changed after clamping: a
    // report of -5 while the width is already 0 sends nothing.
    Window* window = FindDisplayWindow(id);
    clientWidth = AtLeastZero(clientWidth);
    clientHeight = AtLeastZero(clientHeight);
    if (window == nullptr ||
        (clientWidth == window->clientWidth && clientHeight == window->clientHeight)) {
        return;
    }
    window->clientWidth = clientWidth;
    window->clientHeight = clientHeight;
    // Growing the client adds nothing to the invalid area here.
    window->invalid.ClipTo(clientWidth, clientHeight);  // only the client can be invalid
    window->procedure(HandleOf(*window), WM_SIZE, SIZE_RESTORED,
                      PackSize(clientWidth, clientHeight));
}

void OnScreenChanged(DisplayWindow id, bool onScreen)
{
    if (Window* window = FindDisplayWindow(id)) {
        // Only a window that is on screen paints; shown, set by ShowWindow, is kept apart from
        // this.
        window->onScreen = onScreen;
    }
}

void OnDestroyedOutside(DisplayWindow id)
{
    if (Window* window = FindDisplayWindow(id)) {
        // The procedure still gets WM_DESTROY, but the display is not asked to close a window it
        // has already removed.
        Destroy(*window, true);
    }
}

}  // namespace winlite::core
