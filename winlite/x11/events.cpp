// X events to core events: keys and the loss of the keyboard, exposure,
// resizing, unmapping, destruction by another client and the window
// manager's close button.
#include <X11/Xutil.h>
#include <poll.h>

#include "core/display.h"
#include "support/keyboard.h"
#include "x11/display.h"

namespace winlite::x11 {
namespace {

// A key press or release, reported with what X tells of it. Held keys
// repeat as presses alone (detectable auto-repeat); the core tells a repeat
// from a new press.
void OnKeyEvent(XKeyEvent& event, bool pressed)
{
    keyboard::KeySymbols symbols = {};
    KeySym modified = NoSymbol;
    char text[16];
    XLookupString(&event, text, sizeof text, &modified, nullptr);
    symbols.plain = static_cast<keyboard::KeySym>(XLookupKeysym(&event, 0));
    symbols.shifted = static_cast<keyboard::KeySym>(XLookupKeysym(&event, 1));
    symbols.modified = static_cast<keyboard::KeySym>(modified);
    const keyboard::KeyChange change{pressed, (event.state & Mod1Mask) != 0,
                                     (event.state & ControlMask) != 0,
                                     static_cast<DWORD>(event.time)};
    core::OnKey(event.window, keyboard::KeyEventOf(event.keycode, symbols, change));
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
        if (HoldsExposure(event.xexpose.window)) {
            break;
        }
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
        SettledSizeArrived(event.xconfigure.window, event.xconfigure.width,
                           event.xconfigure.height);
        break;
    case PropertyNotify:
        if (event.xproperty.atom == connection.atoms.netFrameExtents) {
            SettleFrame(event.xproperty.window);
        }
        break;
    case ReparentNotify:
        SettleFrame(event.xreparent.window);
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
        OnKeyEvent(event.xkey, true);
        break;
    case KeyRelease:
        OnKeyEvent(event.xkey, false);
        break;
    case FocusOut:
        // Focus moving into the window's own children is no loss; a
        // keyboard grab (a window manager's Alt+Tab) is.
        if (event.xfocus.detail != NotifyInferior) {
            core::OnFocusLost(window);
        }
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

bool X11Display::Poll()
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

bool X11Display::Wait()
{
    ::Display* display = TheConnection().display;
    if (ExposureWaits() && XEventsQueued(display, QueuedAfterFlush) == 0) {
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, kSettlingPatienceMs) <= 0) {
            StopHoldingExposures();
            return true;
        }
    }
    XEvent event;
    XNextEvent(display, &event);
    HandleEvent(event);
    return true;
}

}  // namespace winlite::x11
