// The message queue: posted and sent messages, the quit message, WM_PAINT
// made up when nothing else waits, and the display's events that become
// messages.
#include "core/core.h"
#include "core/painting.h"
#include "core/state.h"

namespace winlite::core {

State gState;

namespace {

// The window that gets the next WM_PAINT, or null. Windows that are not on
// the screen keep their invalid area until they are.
Window* WindowToPaint()
{
    for (Window& window : gState.windows) {
        if (window.alive && window.onScreen && window.paintPending) {
            return &window;
        }
    }
    return nullptr;
}

}  // namespace

void UseDisplay(Display* display)
{
    gState.display = display;
}

void Reset()
{
    Display* display = gState.display;
    gState = State{};
    gState.display = display;
    AbandonPaint();
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    gState.queue.push_back(MSG{window, message, wParam, lParam, time, {0, 0}});
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window != nullptr && FindWindow(window) == nullptr) {
        return FALSE;
    }
    Post(window, message, wParam, lParam, 0);
    return TRUE;
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Window* window = FindWindow(handle);
    return window != nullptr ? window->procedure(handle, message, wParam, lParam) : 0;
}

BOOL GetMessageA(MSG* message, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/)
{
    if (message == nullptr) {
        return -1;
    }
    Display* display = gState.display;
    for (;;) {
        if (!gState.queue.empty()) {
            *message = gState.queue.front();
            gState.queue.pop_front();
            return TRUE;
        }
        // Events that have arrived come before the quit and before painting,
        // one at a time so that their messages keep their order.
        if (display != nullptr && display->Poll()) {
            continue;
        }
        if (gState.quitPosted) {
            gState.quitPosted = false;
            *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(gState.quitCode), 0, 0, {0, 0}};
            return FALSE;
        }
        if (const Window* window = WindowToPaint()) {
            *message = MSG{HandleOf(*window), WM_PAINT, 0, 0, 0, {0, 0}};
            return TRUE;
        }
        // Nothing to do: wait for the display, or fail when nothing can come.
        if (display == nullptr || !display->Wait()) {
            return -1;
        }
    }
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr) {
        return 0;
    }
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode)
{
    gState.quitPosted = true;
    gState.quitCode = exitCode;
}

// ---- Events from the display ------------------------------------------------------

void OnCloseRequested(DisplayWindow id)
{
    if (const Window* window = FindDisplayWindow(id)) {
        Post(HandleOf(*window), WM_CLOSE, 0, 0, 0);
    }
}

}  // namespace winlite::core
