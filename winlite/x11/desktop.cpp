// The window manager's frame and work area, read from the properties of the
// Extended Window Manager Hints.
#include "x11/desktop.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <vector>

namespace winlite::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// No frame edge is anywhere near this thick; a larger value is not a frame.
constexpr long kThickestFrameEdge = 1000;
constexpr long kMaxPropertyLongs = 1024;
// X screens are at most 32767 pixels across; a larger strut is not one.
constexpr long kMaxStrut = 32767;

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

bool Lists(::Display* display, ::Window root, Atom hint)
{
    const std::vector<long> supported =
        ReadLongs(display, root, ExistingAtom(display, "_NET_SUPPORTED"), XA_ATOM);
    for (const long atom : supported) {
        if (static_cast<Atom>(atom) == hint) {
            return true;
        }
    }
    return false;
}

// Someone has taken the root's SubstructureRedirect: a window manager.
bool RootIsRedirected(::Display* display, ::Window root)
{
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(display, root, &attributes) != 0 &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// A live manager's check window names itself; one left by a manager that has
// gone is destroyed or names nothing.
bool CheckWindowIsLive(::Display* display, ::Window root)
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
    return !namesItself.empty() && static_cast<::Window>(namesItself[0]) == manager;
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

bool IsEmpty(const RECT& area)
{
    return area.right <= area.left || area.bottom <= area.top;
}

RECT Intersection(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// _NET_WORKAREA of the current desktop (_NET_CURRENT_DESKTOP, else the first).
bool PublishedWorkArea(::Display* display, ::Window root, RECT* area)
{
    const std::vector<long> desktops =
        ReadLongs(display, root, ExistingAtom(display, "_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    const std::size_t desktop =
        desktops.empty() || desktops[0] < 0 ? 0 : static_cast<std::size_t>(desktops[0]);
    const std::vector<long> areas =
        ReadLongs(display, root, ExistingAtom(display, "_NET_WORKAREA"), XA_CARDINAL);
    const std::size_t at = desktop * 4;  // x, y, width, height per desktop
    if (at + 3 >= areas.size() || areas[at + 2] <= 0 || areas[at + 3] <= 0) {
        return false;
    }
    const auto left = static_cast<LONG>(areas[at]);
    const auto top = static_cast<LONG>(areas[at + 1]);
    *area = RECT{left, top, left + static_cast<LONG>(areas[at + 2]),
                 top + static_cast<LONG>(areas[at + 3])};
    return true;
}

// Whether the window is on the screen.
bool IsShown(::Display* display, ::Window window)
{
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The children of a window, bottom first; empty when it has gone.
std::vector<::Window> ChildrenOf(::Display* display, ::Window window)
{
    std::vector<::Window> windows;
    ::Window rootReturned = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &rootReturned, &parent, &children, &count) != 0 &&
        children != nullptr) {
        windows.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

// The windows that may reserve struts, each with whether it counts only
// while on the screen. A manager's client list names the docks it manages;
// others are found where they lie: children of the root (a panel running on
// its own, or one that bypasses the manager as an override-redirect window,
// as awesome's bar does) and the children of those (a dock that the manager
// has reparented and left out of its client list, as i3 does its bar).
struct StrutCandidate {
    ::Window window;
    bool whenViewable;
};

std::vector<StrutCandidate> StrutCandidates(::Display* display, ::Window root, bool managed)
{
    std::vector<StrutCandidate> candidates;
    if (managed) {
        for (const long id : ReadLongs(display, root,
                                       ExistingAtom(display, "_NET_CLIENT_LIST"), XA_WINDOW)) {
            candidates.push_back(StrutCandidate{static_cast<::Window>(id), false});
        }
    }
    for (const ::Window child : ChildrenOf(display, root)) {
        candidates.push_back(StrutCandidate{child, true});
        for (const ::Window grandchild : ChildrenOf(display, child)) {
            candidates.push_back(StrutCandidate{grandchild, true});
        }
    }
    return candidates;
}

// A strut's 12 values: left, right, top, bottom, then the first and last
// pixel each spans along its edge; the plain form spans whole edges. Empty
// when the window reserves nothing.
std::vector<long> StrutOf(::Display* display, ::Window window, const RECT& screen)
{
    constexpr std::size_t kPartialCount = 12;
    constexpr std::size_t kPlainCount = 4;
    std::vector<long> strut = ReadLongs(
        display, window, ExistingAtom(display, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL);
    if (strut.size() >= kPartialCount) {
        strut.resize(kPartialCount);
        return strut;
    }
    strut = ReadLongs(display, window, ExistingAtom(display, "_NET_WM_STRUT"), XA_CARDINAL);
    if (strut.size() < kPlainCount) {
        return {};
    }
    const long lastRow = screen.bottom - 1;
    const long lastColumn = screen.right - 1;
    return {strut[0], strut[1], strut[2], strut[3], 0, lastRow, 0, lastRow,
            0,        lastColumn, 0,    lastColumn};
}

// Whether a band this thick, along pixels first to last of its edge, reaches
// over pixels from to to of the same edge.
bool Cuts(long thickness, long first, long last, long from, long to)
{
    return thickness > 0 && thickness <= kMaxStrut && first <= to && from <= last;
}

// The monitor less what the docks' struts reserve on it. A strut reserves a
// band along an edge of the screen (not of the monitor), over the span it
// names; it cuts the monitor where that band reaches into it.
RECT LeftByStruts(::Display* display, ::Window root, bool managed, const RECT& screen,
                  const RECT& monitor, bool* reserved)
{
    enum { kLeft, kRight, kTop, kBottom, kLeftFirst, kLeftLast, kRightFirst, kRightLast,
           kTopFirst, kTopLast, kBottomFirst, kBottomLast };
    RECT free = monitor;
    *reserved = false;
    ErrorTrap trap(display);  // a listed window may be gone
    for (const StrutCandidate& candidate : StrutCandidates(display, root, managed)) {
        const std::vector<long> strut = StrutOf(display, candidate.window, screen);
        if (strut.empty() || (candidate.whenViewable && !IsShown(display, candidate.window))) {
            continue;
        }
        *reserved = *reserved || strut[kLeft] > 0 || strut[kRight] > 0 || strut[kTop] > 0 ||
                    strut[kBottom] > 0;
        const long rows[] = {monitor.top, monitor.bottom - 1};
        const long columns[] = {monitor.left, monitor.right - 1};
        if (Cuts(strut[kLeft], strut[kLeftFirst], strut[kLeftLast], rows[0], rows[1])) {
            free.left = std::max<LONG>(free.left, static_cast<LONG>(screen.left + strut[kLeft]));
        }
        if (Cuts(strut[kRight], strut[kRightFirst], strut[kRightLast], rows[0], rows[1])) {
            free.right =
                std::min<LONG>(free.right, static_cast<LONG>(screen.right - strut[kRight]));
        }
        if (Cuts(strut[kTop], strut[kTopFirst], strut[kTopLast], columns[0], columns[1])) {
            free.top = std::max<LONG>(free.top, static_cast<LONG>(screen.top + strut[kTop]));
        }
        if (Cuts(strut[kBottom], strut[kBottomFirst], strut[kBottomLast], columns[0],
                 columns[1])) {
            free.bottom =
                std::min<LONG>(free.bottom, static_cast<LONG>(screen.bottom - strut[kBottom]));
        }
    }
    return free;
}

}  // namespace

Manager RunningManager(::Display* display, int screen)
{
    const ::Window root = RootWindow(display, screen);
    if (CheckWindowIsLive(display, root)) {
        return Manager::kExtended;
    }
    return RootIsRedirected(display, root) ? Manager::kIcccm : Manager::kNone;
}

FrameAnswer AskWindowManagerFrame(::Display* display, int screen,
                                  std::chrono::milliseconds patience)
{
    const FrameAnswer guess{kClassicFrame, false};
    const ::Window root = RootWindow(display, screen);
    const Atom request = ExistingAtom(display, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == None || !CheckWindowIsLive(display, root) || !Lists(display, root, request)) {
        return guess;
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

    FrameAnswer answer = guess;
    answer.told = AwaitExtents(display, probe, extents, patience, &answer.frame);
    if (!answer.told) {
        answer.frame = kClassicFrame;
    }
    XDestroyWindow(display, probe);
    return answer;
}

bool ManagerTellsFrames(::Display* display, int screen)
{
    const ::Window root = RootWindow(display, screen);
    const Atom extents = ExistingAtom(display, "_NET_FRAME_EXTENTS");
    return extents != None && CheckWindowIsLive(display, root) && Lists(display, root, extents);
}

bool FrameAround(::Display* display, int screen, ::Window window, core::FrameSize* frame)
{
    const ::Window root = RootWindow(display, screen);
    const Atom extents = ExistingAtom(display, "_NET_FRAME_EXTENTS");
    if (extents != None && ReadExtents(display, window, extents, frame)) {
        return true;
    }
    if (ManagerTellsFrames(display, screen)) {
        return false;  // the manager sets the hint; it has not yet
    }
    // The frame window is the ancestor that is a child of the root; its
    // border is part of the frame.
    ErrorTrap trap(display);
    ::Window top = window;
    for (;;) {
        ::Window rootReturned = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, top, &rootReturned, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == None) {
            break;
        }
        top = parent;
    }
    if (top == window) {
        return false;  // not reparented (yet)
    }
    XWindowAttributes outer = {};
    XWindowAttributes inner = {};
    int clientX = 0;
    int clientY = 0;
    ::Window child = None;
    if (XGetWindowAttributes(display, top, &outer) == 0 ||
        XGetWindowAttributes(display, window, &inner) == 0 ||
        XTranslateCoordinates(display, window, root, 0, 0, &clientX, &clientY, &child) == 0) {
        return false;
    }
    const int outerWidth = outer.width + 2 * outer.border_width;
    const int outerHeight = outer.height + 2 * outer.border_width;
    const core::FrameSize measured{clientX - outer.x, clientY - outer.y,
                                   outer.x + outerWidth - clientX - inner.width,
                                   outer.y + outerHeight - clientY - inner.height};
    if (measured.left < 0 || measured.top < 0 || measured.right < 0 || measured.bottom < 0 ||
        measured.left > kThickestFrameEdge || measured.top > kThickestFrameEdge ||
        measured.right > kThickestFrameEdge || measured.bottom > kThickestFrameEdge) {
        return false;
    }
    *frame = measured;
    return true;
}

bool FrameOfUnframed(::Display* display, int screen, ::Window window,
                     const core::FrameSize& assumed, core::FrameSize* frame)
{
    ErrorTrap trap(display);
    ::Window rootReturned = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &rootReturned, &parent, &children, &count) == 0) {
        return false;
    }
    if (children != nullptr) {
        XFree(children);
    }
    XWindowAttributes attributes = {};
    if (parent != RootWindow(display, screen) ||
        XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    if (!RootIsRedirected(display, parent)) {
        *frame = assumed;
        return true;
    }
    const int border = attributes.border_width;
    *frame = core::FrameSize{border, border, border, border};
    return true;
}

RECT WorkAreaOn(::Display* display, int screen, const RECT& monitor)
{
    const ::Window root = RootWindow(display, screen);
    const RECT whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const bool managed = CheckWindowIsLive(display, root);
    const bool wholeScreen = monitor.left <= whole.left && monitor.top <= whole.top &&
                             monitor.right >= whole.right && monitor.bottom >= whole.bottom;
    RECT published = {};
    const bool hasPublished = managed && PublishedWorkArea(display, root, &published);
    if (wholeScreen && hasPublished) {
        return Intersection(published, monitor);
    }
    bool reserved = false;
    const RECT free = LeftByStruts(display, root, managed, whole, monitor, &reserved);
    if (!reserved && hasPublished) {
        const RECT part = Intersection(published, monitor);
        return IsEmpty(part) ? monitor : part;
    }
    return IsEmpty(free) ? monitor : free;
}

ClientSize SettledClient(ClientSize client, const core::FrameSize& assumed,
                         const core::FrameSize& real, int monitorWidth)
{
    const int outerHeight = client.height + assumed.top + assumed.bottom;
    ClientSize settled = {client.width, outerHeight - real.top - real.bottom};
    if (settled.height < 1) {
        settled.height = 1;
    }
    if (client.height > 0) {
        const long long scaled =
            (static_cast<long long>(client.width) * settled.height + client.height / 2) /
            client.height;
        settled.width = static_cast<int>(scaled);
    }
    if (monitorWidth > 0 && settled.width > monitorWidth) {
        settled.width = monitorWidth;
    }
    if (settled.width < 1) {
        settled.width = 1;
    }
    return settled;
}

}  // namespace winlite::x11
