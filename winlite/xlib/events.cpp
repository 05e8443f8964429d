// X events to core events: keys, exposure, resizing, unmapping, destruction
// by another client and the window manager's close button.
#include <X11/Xutil.h>

#include "core/display.h"
#include "xlib/display.h"
#include "xlib/keys.h"

namespace winlite::x11 {
namespace {

constexpr WPARAM kVkF10 = VK_F1 + 9;
constexpr int kScanCodeOffset = 8;  // X key codes are the PC scan codes plus 8

void OnKeyPress(XKeyEvent& event)
{
    Connection& connection = TheConnection();
    KeySymbols symbols = {};
    char text[16];
    XLookupString(&event, text, sizeof text, &symbols.modified, nullptr);
    symbols.plain = XLookupKeysym(&event, 0);
    symbols.shifted = XLookupKeysym(&event, 1);

    const unsigned code = event.keycode & 0xFFU;
    const bool repeated = connection.keyDown[code];
    connection.keyDown[code] = true;

    const WPARAM key = VirtualKeyFor(symbols);
    if (key == 0) {
        return;
    }
    // As on the platform: repeat count 1, the scan code, Alt as context, and
    // whether the key was down.
    const bool alt = (event.state & Mod1Mask) != 0;
    LPARAM lParam = 1 | static_cast<LPARAM>(((code - kScanCodeOffset) & 0xFFU) << 16);
    if (alt) {
        lParam |= LPARAM{1} << 29;
    }
    if (repeated) {
        lParam |= LPARAM{1} << 30;
    }
    // Alt combinations, Alt itself and F10 are system keys there.
    const UINT message = alt || key == VK_MENU || key == kVkF10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    core::OnKey(event.window, message, key, lParam, static_cast<DWORD>(event.time));
}

void HandleEvent(XEvent& event)
{
    Connection& connection = TheConnection();
    const core::DisplayWindow window = event.xany.window;
    switch (event.type) {
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
    case Expose: {
        // A window counts as on screen from its first exposure, not from
        // MapNotify: the server sends that exposure for the whole window
        // right after mapping it, and painting at MapNotify would draw
        // everything once more when it comes (on a large screen, the
        // server's first clear of the window can take a while).
        core::OnScreenChanged(window, true);
        const XExposeEvent& expose = event.xexpose;
        core::OnExposed(window, RECT{expose.x, expose.y, expose.x + expose.width,
                                     expose.y + expose.height});
        break;
    }
    case ConfigureNotify:
        // Also sent for moves; the core sends WM_SIZE only when the size changed.
        core::OnResized(window, event.xconfigure.width, event.xconfigure.height);
        break;
    case UnmapNotify:
        core::OnScreenChanged(window, false);
        break;
    case DestroyNotify:
        // Another client destroyed the window (the program's own destruction
        // has forgotten it by now): the program still learns of it.
        core::OnDestroyedOutside(event.xdestroywindow.window);
        break;
    case KeyPress:
        OnKeyPress(event.xkey);
        break;
    case KeyRelease:
        connection.keyDown[event.xkey.keycode & 0xFFU] = false;
        break;
    case ClientMessage:
        // The window manager's close button.
        if (event.xclient.message_type == connection.atoms.protocols &&
            event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == connection.atoms.deleteWindow) {
            core::OnCloseRequested(window);
        }
        break;
    default:
        break;
    }
}

}  // namespace

bool XlibDisplay::Poll()
{
    ::Display* display = TheConnection().display;
    if (XEventsQueued(display, QueuedAfterFlush) == 0) {
        return false;
    }
    XEvent event;
    XNextEvent(display, &event);
    HandleEvent(event);
    return true;
}

bool XlibDisplay::Wait()
{
    XEvent event;
    XNextEvent(TheConnection().display, &event);
    HandleEvent(event);
    return true;
}

}  // namespace winlite::x11
