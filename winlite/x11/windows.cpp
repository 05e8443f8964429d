// X windows for the core's windows: creation with everything a window
// manager reads, showing, destruction and the title.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "x11/desktop.h"
#include "x11/display.h"
#include "support/text.h"

namespace winlite::x11 {
namespace {

constexpr std::size_t kTitleSize = 1024;  // UTF-8 bytes of a title, with its zero
constexpr long kWindowEvents =
    ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

bool SameFrame(const core::FrameSize& a, const core::FrameSize& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void Forget(std::vector<UnsettledWindow>& unsettled, ::Window id)
{
    for (auto at = unsettled.begin(); at != unsettled.end(); ++at) {
        if (at->id == id) {
            unsettled.erase(at);
            return;
        }
    }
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
    if (!connection.frameSettled) {
        attributes.event_mask |= PropertyChangeMask;  // for _NET_FRAME_EXTENTS
    }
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
        connection.unsettled.push_back(
            UnsettledWindow{id, width, height, connection.frame, width, height, false, true,
                            false});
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

void SettleFrame(::Window id)
{
    Connection& connection = TheConnection();
    UnsettledWindow* window = FindUnsettled(id);
    core::FrameSize real = {};
    if (window == nullptr || window->resizing ||
        !FrameAround(connection.display, connection.screen, id, &real)) {
        return;
    }
    // Every later window gets this frame from the start.
    connection.frame = real;
    connection.frameSettled = true;
    XSelectInput(connection.display, id, kWindowEvents);
    if (SameFrame(real, window->assumed)) {
        const UnsettledWindow settled = *window;
        Forget(connection.unsettled, id);
        ReportHeldExposure(settled);
        return;
    }
    const RECT monitor = PrimaryMonitor(connection.display, connection.screen);
    const ClientSize size =
        SettledClient(ClientSize{window->clientWidth, window->clientHeight}, window->assumed,
                      real, monitor.right - monitor.left);
    window->resizing = true;
    XResizeWindow(connection.display, id, static_cast<unsigned>(size.width),
                  static_cast<unsigned>(size.height));
    XFlush(connection.display);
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
    const bool changed = width != window->width || height != window->height;
    window->width = width;
    window->height = height;
    if (window->resizing && changed) {
        // Its bit gravity forgets the contents: the server exposes it whole,
        // and it is painted then, once, not also for the new size at once.
        Forget(TheConnection().unsettled, id);
        core::OnScreenChanged(id, false);
    }
}

bool ExposureWaits()
{
    for (const UnsettledWindow& window : TheConnection().unsettled) {
        if (window.holding && window.exposureHeld) {
            return true;
        }
    }
    return false;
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
    XDestroyWindow(connection.display, XWindowOf(window));
    XFlush(connection.display);
}

void X11Display::SetTitle(core::DisplayWindow window, const char* title)
{
    SetTitleProperties(XWindowOf(window), title);
}

}  // namespace winlite::x11
