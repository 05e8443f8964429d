// X windows for the core's windows: creation with everything a window
// manager reads, showing, destruction and the title.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "x11/desktop.h"
#include "x11/display.h"
#include "support/text.h"

namespace winlite::x11 {
namespace {

constexpr std::size_t kTitleSize = 1024;  // UTF-8 bytes of a title, with its zero
// Property changes for _NET_FRAME_EXTENTS, for as long as the window lives.
constexpr long kWindowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                               StructureNotifyMask | PropertyChangeMask;

bool SameFrame(const core::FrameSize& a, const core::FrameSize& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

template <typename Window>
void Forget(std::vector<Window>& windows, ::Window id)
{
    for (auto at = windows.begin(); at != windows.end(); ++at) {
        if (at->id == id) {
            windows.erase(at);
            return;
        }
    }
}

// A window whose exposures wait from now on: given this client size with this
// frame, and of the size it has now; resizing when it has asked for the
// client size given and does not have it yet.
UnsettledWindow Unsettled(::Window id, ClientSize given, const core::FrameSize& frame,
                          ClientSize now, bool resizing)
{
    UnsettledWindow window = {};
    window.id = id;
    window.clientWidth = given.width;
    window.clientHeight = given.height;
    window.assumed = frame;
    window.real = frame;
    window.width = now.width;
    window.height = now.height;
    window.resizing = resizing;
    if (resizing) {
        window.wantedWidth = given.width;
        window.wantedHeight = given.height;
    }
    window.holding = true;
    window.exposureHeld = false;
    return window;
}

void SetUtf8Property(::Window id, Atom property, const char* text, std::size_t length)
{
    Connection& connection = TheConnection();
    XChangeProperty(connection.display, id, property, connection.atoms.utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text),
                    static_cast<int>(length));
}

// The title in every property a window manager or pager may read. WM_NAME
// carries UTF-8 too: Windows-1250 letters such as ř are not in Latin-1.
void SetTitleProperties(::Window id, const char* text)
{
    char utf8[kTitleSize];
    const std::size_t length = support::Cp1250ToUtf8(text, utf8, sizeof utf8);
    const Atoms& atoms = TheConnection().atoms;
    SetUtf8Property(id, atoms.netName, utf8, length);
    SetUtf8Property(id, XA_WM_NAME, utf8, length);
    SetUtf8Property(id, atoms.netIconName, utf8, length);
    SetUtf8Property(id, XA_WM_ICON_NAME, utf8, length);
}

// Changes the initial state in WM_HINTS, keeping the rest (icon, input).
void SetInitialState(::Window id, int initialState)
{
    ::Display* display = TheConnection().display;
    XWMHints* hints = XGetWMHints(display, id);
    if (hints == nullptr) {
        return;
    }
    hints->flags |= StateHint;
    hints->initial_state = initialState;
    XSetWMHints(display, id, hints);
    XFree(hints);
}

// The icon's bitmaps, drawn when the first window shows it and kept until the
// connection closes: every window that shows it refers to them.
const IconPixmaps& PixmapsOf(const core::IconImage& image)
{
    Connection& connection = TheConnection();
    for (const IconPixmaps& icon : connection.icons) {
        if (icon.image == &image) {
            return icon;
        }
    }
    connection.icons.push_back(CreateIconPixmaps(connection.display, connection.root, image));
    return connection.icons.back();
}

// Everything a window manager reads before mapping: position and size, class,
// protocols, icon, owner process and the first title.
void DescribeWindow(::Window id, const core::WindowDescription& window, int width, int height)
{
    Connection& connection = TheConnection();

    // The program, not the user, chose them: a window manager may still
    // keep the window clear of panels.
    XSizeHints size = {};
    size.flags = PPosition | PSize;
    size.x = window.x;
    size.y = window.y;
    size.width = width;
    size.height = height;

    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    if (window.icon != nullptr) {
        const IconPixmaps& icon = PixmapsOf(*window.icon);
        hints.flags |= IconPixmapHint | IconMaskHint;
        hints.icon_pixmap = icon.picture;
        hints.icon_mask = icon.mask;
    }

    std::string resourceClass = window.className;
    XClassHint classHint = {};
    classHint.res_name = connection.resourceName.data();
    classHint.res_class = resourceClass.data();

    XSetWMProperties(connection.display, id, nullptr, nullptr, connection.argv, connection.argc,
                     &size, &hints, &classHint);
    XSetWMProtocols(connection.display, id, &connection.atoms.deleteWindow, 1);

    const long pid = static_cast<long>(getpid());
    XChangeProperty(connection.display, id, connection.atoms.netPid, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    if (window.icon != nullptr) {
        SetNetWmIcon(connection.display, id, connection.atoms.netIcon, *window.icon);
    }
    SetTitleProperties(id, window.title);
}

}  // namespace

core::OpenedWindow X11Display::Open(const core::WindowDescription& window)
{
    Connection& connection = TheConnection();
    // X has no empty windows.
    const int width = window.clientWidth > 1 ? window.clientWidth : 1;
    const int height = window.clientHeight > 1 ? window.clientHeight : 1;

    XSetWindowAttributes attributes = {};
    unsigned long mask = CWEventMask | CWBitGravity;
    attributes.event_mask = kWindowEvents;
    attributes.bit_gravity = ForgetGravity;  // a resize repaints everything anyway
    if (window.hasBackground) {
        // The server then clears exposed areas in the class colour at once.
        attributes.background_pixel = connection.colors.PixelOf(window.background);
        mask |= CWBackPixel;
    }
    if (window.arrowCursor) {
        if (connection.arrow == None) {
            connection.arrow = XCreateFontCursor(connection.display, XC_left_ptr);
        }
        attributes.cursor = connection.arrow;
        mask |= CWCursor;
    }
    // Positions count from the primary monitor's work area.
    const RECT work = PrimaryWorkArea();
    core::WindowDescription placed = window;
    placed.x += work.left;
    placed.y += work.top;
    const ::Window id = XCreateWindow(connection.display, connection.root, placed.x, placed.y,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, CopyFromParent, InputOutput, CopyFromParent, mask,
                                      &attributes);
    DescribeWindow(id, placed, width, height);
    if (!connection.frameSettled) {
        connection.unsettled.push_back(Unsettled(id, ClientSize{width, height}, connection.frame,
                                                 ClientSize{width, height}, false));
    } else {
        connection.framed.push_back(FramedWindow{id, connection.frame});
    }
    if (connection.gc == nullptr) {
        connection.gc = XCreateGC(connection.display, id, 0, nullptr);
    }
    // Not on screen until the server says it is mapped.
    return core::OpenedWindow{id, width, height, false};
}

void X11Display::Show(core::DisplayWindow window, core::ShowState state, bool wasShown)
{
    Connection& connection = TheConnection();
    const ::Window id = XWindowOf(window);
    switch (state) {
    case core::ShowState::Hidden:
        XUnmapWindow(connection.display, id);
        break;
    case core::ShowState::Minimized:
        if (wasShown) {
            XIconifyWindow(connection.display, id, connection.screen);
        } else {
            SetInitialState(id, IconicState);
            XMapWindow(connection.display, id);
        }
        break;
    case core::ShowState::Normal:
    case core::ShowState::Maximized:  // the X program starts with SW_SHOWDEFAULT, never this
        if (!wasShown) {
            SetInitialState(id, NormalState);
        }
        XMapRaised(connection.display, id);
        break;
    }
    XFlush(connection.display);
}

namespace {

UnsettledWindow* FindUnsettled(::Window id)
{
    for (UnsettledWindow& window : TheConnection().unsettled) {
        if (window.id == id) {
            return &window;
        }
    }
    return nullptr;
}

// The exposure held back, of the whole window at the size it has.
void ReportHeldExposure(const UnsettledWindow& window)
{
    if (window.exposureHeld) {
        core::OnScreenChanged(window.id, true);
        core::OnExposed(window.id, RECT{0, 0, window.width, window.height});
    }
}

FramedWindow* FindFramed(::Window id)
{
    for (FramedWindow& window : TheConnection().framed) {
        if (window.id == id) {
            return &window;
        }
    }
    return nullptr;
}

int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// A window whose whole frame has come to reach out of the work area moves or
// shrinks, once, to lie within it, with a square client. One that the user
// has taken off the primary monitor stays where it is. A window that shrinks
// is not painted again until it has its new size.
void KeepWithinWorkArea(::Window id, const core::FrameSize& frame)
{
    Connection& connection = TheConnection();
    ::Display* display = connection.display;
    XWindowAttributes client = {};
    int x = 0;
    int y = 0;
    ::Window child = None;
    if (XGetWindowAttributes(display, id, &client) == 0 ||
        XTranslateCoordinates(display, id, connection.root, 0, 0, &x, &y, &child) == 0) {
        return;
    }
    const RECT monitor = PrimaryMonitor(display, connection.screen);
    if (x < monitor.left || x >= monitor.right || y < monitor.top || y >= monitor.bottom) {
        return;
    }
    const RECT work = WorkAreaOn(display, connection.screen, monitor);
    const RECT outer = {x - frame.left, y - frame.top, x + client.width + frame.right,
                        y + client.height + frame.bottom};
    if (outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
        outer.bottom <= work.bottom) {
        return;
    }
    int side = std::min<int>(client.height, work.bottom - work.top - frame.top - frame.bottom);
    side = std::max(std::min<int>(side, work.right - work.left - frame.left - frame.right), 1);
    const int left =
        Clamp(outer.left, work.left, work.right - (side + frame.left + frame.right));
    const int top = Clamp(outer.top, work.top, work.bottom - (side + frame.top + frame.bottom));
    if (side != client.width || side != client.height) {
        connection.unsettled.push_back(Unsettled(id, ClientSize{side, side}, frame,
                                                 ClientSize{client.width, client.height}, true));
    }
    if (left == outer.left && top == outer.top) {
        XResizeWindow(display, id, static_cast<unsigned>(side), static_cast<unsigned>(side));
    } else {
        // The frame's top left corner goes there (the window's gravity is
        // the default, north-west).
        XMoveResizeWindow(display, id, left, top, static_cast<unsigned>(side),
                          static_cast<unsigned>(side));
    }
    XFlush(display);
}

// Settled with this frame: followed from now on.
void Follow(::Window id, const core::FrameSize& frame)
{
    FramedWindow* window = FindFramed(id);
    if (window != nullptr) {
        window->frame = frame;
    } else {
        TheConnection().framed.push_back(FramedWindow{id, frame});
    }
}

// A settled window's frame may have changed.
void FollowFrame(::Window id)
{
    Connection& connection = TheConnection();
    FramedWindow* window = FindFramed(id);
    core::FrameSize now = {};
    if (window == nullptr || !FrameAround(connection.display, connection.screen, id, &now) ||
        SameFrame(now, window->frame)) {
        return;
    }
    window->frame = now;
    KeepWithinWorkArea(id, now);
}

// The window's real frame is known: it keeps its size when that is the frame
// it assumed, else asks for the size that fits the real one.
void SettleTo(UnsettledWindow& window, const core::FrameSize& real)
{
    Connection& connection = TheConnection();
    // Every later window gets this frame from the start.
    connection.frame = real;
    connection.frameSettled = true;
    const ::Window id = window.id;
    const RECT monitor = PrimaryMonitor(connection.display, connection.screen);
    const ClientSize size =
        SettledClient(ClientSize{window.clientWidth, window.clientHeight}, window.assumed, real,
                      monitor.right - monitor.left);
    if (SameFrame(real, window.assumed) ||
        (size.width == window.width && size.height == window.height)) {
        const UnsettledWindow settled = window;
        Forget(connection.unsettled, id);
        Follow(id, real);
        ReportHeldExposure(settled);
        return;
    }
    window.real = real;
    window.resizing = true;
    window.wantedWidth = size.width;
    window.wantedHeight = size.height;
    XResizeWindow(connection.display, id, static_cast<unsigned>(size.width),
                  static_cast<unsigned>(size.height));
    XFlush(connection.display);
}

}  // namespace

void SettleFrame(::Window id)
{
    Connection& connection = TheConnection();
    UnsettledWindow* window = FindUnsettled(id);
    if (window == nullptr) {
        FollowFrame(id);
        return;
    }
    // A frame that changes again while the size for the last one is on its
    // way (awesome tells none at first, then its title bar) asks at once for
    // the size that fits the new one; the size on its way is not painted.
    core::FrameSize real = {};
    if (FrameAround(connection.display, connection.screen, id, &real) &&
        !(window->resizing && SameFrame(real, window->real))) {
        SettleTo(*window, real);
    }
}

void SettleMapped(::Window id)
{
    Connection& connection = TheConnection();
    UnsettledWindow* window = FindUnsettled(id);
    core::FrameSize real = {};
    if (window != nullptr && !window->resizing &&
        (FrameAround(connection.display, connection.screen, id, &real) ||
         FrameOfUnframed(connection.display, connection.screen, id, window->assumed, &real))) {
        SettleTo(*window, real);
    }
}

bool HoldsExposure(::Window id)
{
    UnsettledWindow* window = FindUnsettled(id);
    if (window == nullptr || !window->holding) {
        return false;
    }
    window->exposureHeld = true;
    return true;
}

void SettledSizeArrived(::Window id, int width, int height)
{
    UnsettledWindow* window = FindUnsettled(id);
    if (window == nullptr) {
        return;
    }
    window->width = width;
    window->height = height;
    // A size the manager chose on its own (kwin fits a new window to the
    // work area before it has read the program's request) is not painted:
    // the settled size is on its way.
    if (window->resizing && width == window->wantedWidth && height == window->wantedHeight) {
        // Its bit gravity forgets the contents: the server exposes it whole,
        // and it is painted then, once, not also for the new size at once.
        const core::FrameSize real = window->real;
        Forget(TheConnection().unsettled, id);
        core::OnScreenChanged(id, false);
        // The frame may have changed again while the size was on its way.
        Follow(id, real);
        FollowFrame(id);
    }
}

int ExposurePatienceMs()
{
    int patience = 0;
    for (const UnsettledWindow& window : TheConnection().unsettled) {
        if (window.holding && window.exposureHeld) {
            const bool answerComing = window.resizing || TheConnection().frameWillBeTold;
            const int own = answerComing ? kAnswerPatienceMs : kSettlingPatienceMs;
            patience = own > patience ? own : patience;
        }
    }
    return patience;
}

void StopHoldingExposures()
{
    for (UnsettledWindow& window : TheConnection().unsettled) {
        if (window.holding) {
            ReportHeldExposure(window);
            window.holding = false;
            window.exposureHeld = false;
        }
    }
}

void X11Display::Destroy(core::DisplayWindow window)
{
    Connection& connection = TheConnection();
    Forget(connection.unsettled, XWindowOf(window));
    Forget(connection.framed, XWindowOf(window));
    XDestroyWindow(connection.display, XWindowOf(window));
    XFlush(connection.display);
}

void X11Display::SetTitle(core::DisplayWindow window, const char* title)
{
    SetTitleProperties(XWindowOf(window), title);
}

}  // namespace winlite::x11
