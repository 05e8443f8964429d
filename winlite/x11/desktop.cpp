// The window manager's frame and work area, read from the properties of the
// Extended Window Manager Hints.
#include "x11/desktop.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <vector>

namespace winlite::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// No frame edge is anywhere near this thick; a larger value is not a frame.
constexpr long kThickestFrameEdge = 1000;
constexpr long kMaxPropertyLongs = 1024;

// Ignores the errors of requests about a window that may have gone (a stale
// window manager's check window) for as long as it lives, instead of letting
// Xlib's default handler end the program; the request then simply fails.
class ErrorTrap {
public:
    explicit ErrorTrap(::Display* display) : display_(display)
    {
        XSync(display_, False);
        previous_ = XSetErrorHandler(Ignore);
    }
    ~ErrorTrap()
    {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int Ignore(::Display* /*display*/, XErrorEvent* /*error*/)
    {
        return 0;
    }

    ::Display* display_;
    int (*previous_)(::Display*, XErrorEvent*) = nullptr;
};

// A property of 32-bit items of the given type; empty when it is not there.
std::vector<long> ReadLongs(::Display* display, ::Window window, Atom property, Atom type)
{
    std::vector<long> values;
    if (property == None) {
        return values;
    }
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, kMaxPropertyLongs, False, type,
                           &actualType, &format, &count, &remaining, &data) == Success &&
        actualType == type && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

Atom ExistingAtom(::Display* display, const char* name)
{
    return XInternAtom(display, name, True);
}

// Whether a window manager runs that supports the frame request: its check
// window names itself (one left by a manager that has gone does not), and
// the request is among the hints it lists as supported.
bool ManagerAnswersFrameRequests(::Display* display, ::Window root, Atom request)
{
    const Atom check = ExistingAtom(display, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<long> named = ReadLongs(display, root, check, XA_WINDOW);
    if (named.empty() || named[0] == None) {
        return false;
    }
    const auto manager = static_cast<::Window>(named[0]);
    std::vector<long> namesItself;
    {
        ErrorTrap trap(display);
        namesItself = ReadLongs(display, manager, check, XA_WINDOW);
    }
    if (namesItself.empty() || static_cast<::Window>(namesItself[0]) != manager) {
        return false;
    }
    const std::vector<long> supported =
        ReadLongs(display, root, ExistingAtom(display, "_NET_SUPPORTED"), XA_ATOM);
    for (const long atom : supported) {
        if (static_cast<Atom>(atom) == request) {
            return true;
        }
    }
    return false;
}

struct ExtentsChange {
    ::Window window;
    Atom extents;
};

Bool IsExtentsChange(::Display* /*display*/, XEvent* event, XPointer argument)
{
    const auto* wanted = reinterpret_cast<const ExtentsChange*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
                   event->xproperty.atom == wanted->extents &&
                   event->xproperty.state == PropertyNewValue
               ? True
               : False;
}

// Left, right, top, bottom, as _NET_FRAME_EXTENTS lists them; false when the
// property is missing or holds no frame.
bool ReadExtents(::Display* display, ::Window window, Atom extents, core::FrameSize* frame)
{
    const std::vector<long> values = ReadLongs(display, window, extents, XA_CARDINAL);
    if (values.size() < 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (values[i] < 0 || values[i] > kThickestFrameEdge) {
            return false;
        }
    }
    *frame = core::FrameSize{static_cast<int>(values[0]), static_cast<int>(values[2]),
                             static_cast<int>(values[1]), static_cast<int>(values[3])};
    return true;
}

// Waits for the window manager to set _NET_FRAME_EXTENTS on the probe.
bool AwaitExtents(::Display* display, ::Window probe, Atom extents,
                  std::chrono::milliseconds patience, core::FrameSize* frame)
{
    ExtentsChange wanted{probe, extents};
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
        XEvent event;
        if (XCheckIfEvent(display, &event, IsExtentsChange, reinterpret_cast<XPointer>(&wanted)) !=
                False &&
            ReadExtents(display, probe, extents, frame)) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(left.count()) + 1) > 0) {
            XEventsQueued(display, QueuedAfterReading);
        }
    }
}

}  // namespace

core::FrameSize AskWindowManagerFrame(::Display* display, int screen,
                                      std::chrono::milliseconds patience)
{
    const ::Window root = RootWindow(display, screen);
    const Atom request = ExistingAtom(display, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == None || !ManagerAnswersFrameRequests(display, root, request)) {
        return core::kClassicFrame;
    }
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    // A window like the program's, never mapped: the manager estimates the
    // frame it would give it.
    XSetWindowAttributes attributes = {};
    attributes.event_mask = PropertyChangeMask;
    const ::Window probe = XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWEventMask, &attributes);
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = probe;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);

    core::FrameSize frame = core::kClassicFrame;
    if (!AwaitExtents(display, probe, extents, patience, &frame)) {
        frame = core::kClassicFrame;
    }
    XDestroyWindow(display, probe);
    return frame;
}

RECT WorkArea(::Display* display, int screen)
{
    const ::Window root = RootWindow(display, screen);
    const std::vector<long> desktops =
        ReadLongs(display, root, ExistingAtom(display, "_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    const std::size_t desktop =
        desktops.empty() || desktops[0] < 0 ? 0 : static_cast<std::size_t>(desktops[0]);
    const std::vector<long> areas =
        ReadLongs(display, root, ExistingAtom(display, "_NET_WORKAREA"), XA_CARDINAL);
    const std::size_t at = desktop * 4;  // x, y, width, height per desktop
    if (at + 3 < areas.size() && areas[at + 2] > 0 && areas[at + 3] > 0) {
        const auto left = static_cast<LONG>(areas[at]);
        const auto top = static_cast<LONG>(areas[at + 1]);
        return RECT{left, top, left + static_cast<LONG>(areas[at + 2]),
                    top + static_cast<LONG>(areas[at + 3])};
    }
    return RECT{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

}  // namespace winlite::x11
