/*
 * Starts a window manager on the tests' X server and reads back what it publishes about the
 * desktop. The WindowManager constructor makes a temporary home and builds the command with
 * CommandOf, which writes twm's configuration into that home. It then starts the process with an
 * environment that points every settings directory into the home. It polls until the root's
 * SubstructureRedirect is taken and, for managers that follow the Extended Window Manager Hints,
 * until _NET_SUPPORTING_WM_CHECK and _NET_WORKAREA are present. Last, it maps a probe window until
 * that window becomes viewable. AddPanel, WorkArea, FrameOf and OnScreen then read the geometry
 * the manager settled on.
 */
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace x11test {
namespace {

// twm's own defaults name fonts a bare X server may lack; "fixed" is always
// there. Programs' positions are honoured, as in most twm setups: otherwise
// twm waits for the user to place each new window with the mouse. Icons of
// bitmaps show black on white.
constexpr const char* kTwmConfiguration =
    "TitleFont \"fixed\"\n"
    "ResizeFont \"fixed\"\n"
    "MenuFont \"fixed\"\n"
    "IconFont \"fixed\"\n"
    "IconManagerFont \"fixed\"\n"
    "UsePPosition \"on\"\n"
    "NoGrabServer\n"
    "Color\n"
    "{\n"
    "    IconForeground \"rgb:00/00/00\"\n"
    "    IconBackground \"rgb:ff/ff/ff\"\n"
    "}\n";

// Returns the manager's argument vector, or an empty one for kNone. For twm it writes twmrc into
// home as it goes, so the home directory must already exist.
std::vector<std::string> CommandOf(Manager manager, const std::string& home)
{
    switch (manager) {
    case Manager::kOpenbox:
        return {"openbox", "--sm-disable"};
    case Manager::kMetacity:
        return {"metacity", "--sm-disable"};
    case Manager::kXfwm4:
        // Its settings come over D-Bus; a private bus serves them.
        return {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
    case Manager::kXfwm4Compositing:
        return {"dbus-run-session", "--", "xfwm4", "--compositor=on", "--sm-client-disable"};
    case Manager::kTwm: {
        const std::string configuration = home + "/twmrc";
        std::ofstream(configuration) << kTwmConfiguration;
        return {"twm", "-f", configuration};
    }
    case Manager::kNone:
        break;
    }
    return {};
}

// Only twm and kNone are left out: for them the constructor waits for no _NET root properties.
bool FollowsExtendedHints(Manager manager)
{
    return manager != Manager::kTwm && manager != Manager::kNone;
}

// Someone has taken over the root's SubstructureRedirect: a window manager.
bool ManagesTheScreen(Display* display)
{
    // XGetWindowAttributes returns 0 on failure, and the && then leaves the mask unread.
    XWindowAttributes root = {};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Whether the manager has got to its event loop: some lose the map requests
// that come while they start, so a window is mapped again until it shows.
bool MapsWindows(Display* display)
{
    // At most 100 rounds of up to 200 ms each, about 20 seconds before the manager counts as not
    // mapping windows.
    constexpr int kAttempts = 100;
    constexpr std::chrono::milliseconds kWhile{200};
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10,
                                             0, 0, 0);
    XSizeHints position = {};
    position.flags = USPosition | USSize;  // placed at once, also by twm
    position.width = 10;
    position.height = 10;
    XSetWMNormalHints(display, probe, &position);
    bool shown = false;
    for (int attempt = 0; attempt < kAttempts && !shown; ++attempt) {
        // The map is sent again each round, because a manager may have dropped the previous
        // request while it was starting.
        XMapWindow(display, probe);
        XSync(display, False);
        shown = WaitUntil([&] { return Viewable(display, probe); }, kWhile);
    }
    // The probe goes whether it was shown or not, so it never stays among the windows the tests
    // look at.
    XDestroyWindow(display, probe);
    XSync(display, False);
    return shown;
}

void SetCardinals(Display* display, Window window, const char* property,
                  const std::vector<long>& values)
{
    // With format 32, Xlib reads the data as an array of long, which is why the values are longs.
    // The item count is the number of elements, not of bytes.
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

}  // namespace

const char* NameOf(Manager manager)
{
    switch (manager) {
    case Manager::kNone:
        return "no window manager";
    case Manager::kOpenbox:
        return "openbox";
    case Manager::kMetacity:
        return "metacity";
    case Manager::kXfwm4:
        return "xfwm4";
    case Manager::kXfwm4Compositing:
        return "xfwm4 with its compositor";
    case Manager::kTwm:
        return "twm";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

WindowManager::Home::Home()
{
    // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/wyreno-wm-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        throw std::runtime_error("cannot make a home for the window manager");
    }
    path = made;
}

WindowManager::Home::~Home()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

WindowManager::WindowManager(const XServer& server, Manager manager)
{
    // Without a manager there is no home and no process, so the defaulted destructor has nothing
    // to end.
    if (manager == Manager::kNone) {
        return;
    }
    home_ = std::make_unique<Home>();
    const std::string& home = home_->path;
    // Each configuration and cache path lies in the temporary home, so the user's own settings
    // never reach the manager.
    const std::vector<std::string> environment = {
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_CACHE_HOME=" + home + "/cache",
        "XDG_DATA_HOME=" + home + "/data",
        "GSETTINGS_BACKEND=memory",  // metacity's settings, without dconf
        "NO_AT_BRIDGE=1",            // no accessibility bus
    };
    process_ = std::make_unique<Process>(CommandOf(manager, home), server.name(), false,
                                         environment, true);
    Display* display = server.display();
    const bool extendedHints = FollowsExtendedHints(manager);
    // Every check reads the root afresh on each poll. The _NET properties count only once they are
    // non-empty.
    const bool ready = WaitUntil([&] {
        return ManagesTheScreen(display) &&
               (!extendedHints ||
                (!ReadLongs(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK")
                      .empty() &&
                 !ReadLongs(display, DefaultRootWindow(display), "_NET_WORKAREA").empty()));
    });
    // If this throws, the members already built are destroyed in reverse order: process_ ends
    // first, then home_ removes the directory.
    if (!ready || !MapsWindows(display)) {
        throw std::runtime_error(std::string(NameOf(manager)) + " did not take over the screen");
    }
}

WindowManager::~WindowManager() = default;

Window AddPanel(Display* display, const Panel& panel)
{
    const Edge edge = panel.edge;
    const int thickness = panel.thickness;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    Geometry place = {0, 0, width, height};
    // left, right, top, bottom, then the start and end of each along its edge
    std::vector<long> strut(12, 0);
    // Only the left and top edges are handled; place and strut stay as set above for anything
    // else.
    switch (edge) {
    case Edge::kLeft:
        place.width = thickness;
        strut[0] = thickness;
        strut[5] = height - 1;
        break;
    case Edge::kTop:
        place.height = thickness;
        strut[2] = thickness;
        strut[9] = width - 1;
        break;
    }
    const Window dockWindow = XCreateSimpleWindow(
        display, DefaultRootWindow(display), place.x, place.y, static_cast<unsigned>(place.width),
        static_cast<unsigned>(place.height), 0, 0, WhitePixel(display, screen));
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, dockWindow, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    XSizeHints size = {};
    size.flags = USPosition | USSize;  // at its edge, not where a manager would place it
    size.x = place.x;
    size.y = place.y;
    size.width = place.width;
    size.height = place.height;
    XSetWMNormalHints(display, dockWindow, &size);
    SetCardinals(display, dockWindow, "_NET_WM_STRUT_PARTIAL", strut);
    // The older _NET_WM_STRUT takes the first four values, for managers that read only that
    // property.
    SetCardinals(display, dockWindow, "_NET_WM_STRUT", {strut[0], strut[1], strut[2], strut[3]});
    XMapWindow(display, dockWindow);
    XSync(display, False);

    // The panel counts as reserved once the work area starts past it: for a 40-pixel top panel,
    // once area.y is at least 40.
    const bool reserved = WaitUntil([&] {
        const Geometry area = WorkArea(display);
        switch (edge) {
        case Edge::kLeft:
            return area.x >= thickness;
        case Edge::kTop:
            return area.y >= thickness;
        }
        return false;
    });
    if (!reserved) {
        throw std::runtime_error("the window manager left the panel's space in the work area");
    }
    return dockWindow;
}

Geometry WorkArea(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const std::vector<long> desktops = ReadLongs(display, root, "_NET_CURRENT_DESKTOP");
    // A missing or negative current desktop falls back to desktop 0.
    const std::size_t desktop =
        desktops.empty() || desktops[0] < 0 ? 0 : static_cast<std::size_t>(desktops[0]);
    const std::vector<long> areas = ReadLongs(display, root, "_NET_WORKAREA");
    // _NET_WORKAREA holds four values per desktop, so desktop 2 needs at least 12 values and reads
    // indices 8 to 11. If there are too few, the whole screen is returned.
    if (areas.size() >= desktop * 4 + 4) {
        const long* area = &areas[desktop * 4];
        return Geometry{static_cast<int>(area[0]), static_cast<int>(area[1]),
                        static_cast<int>(area[2]), static_cast<int>(area[3])};
    }
    const int screen = DefaultScreen(display);
    return Geometry{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

Geometry FrameOf(Display* display, Window window)
{
    const std::vector<long> extents = ReadLongs(display, window, "_NET_FRAME_EXTENTS");
    // The extents are ordered left, right, top, bottom. A client at (100,50) sized 400x300 with
    // extents 1,1,22,1 gives a frame at (99,28) sized 402x324.
    if (extents.size() == 4) {
        const Geometry client = OnScreen(display, window);
        const auto left = static_cast<int>(extents[0]);
        const auto right = static_cast<int>(extents[1]);
        const auto top = static_cast<int>(extents[2]);
        const auto bottom = static_cast<int>(extents[3]);
        return Geometry{client.x - left, client.y - top, client.width + left + right,
                        client.height + top + bottom};
    }
    const Window root = DefaultRootWindow(display);
    Window frame = window;
    // Climbs until the parent is the root, so frame ends as the root's child that holds the
    // client. For an unreparented window, that is the window itself.
    for (;;) {
        Window rootReturned = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, frame, &rootReturned, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == None) {
            break;
        }
        frame = parent;
    }
    XWindowAttributes attributes = {};
    if (XGetWindowAttributes(display, frame, &attributes) == 0) {
        // A window that has gone yields an empty geometry.
        return Geometry{0, 0, 0, 0};
    }
    const int border = attributes.border_width;
    // The attributes' x and y give the outer corner relative to the parent, here the root. The
    // width and height leave out the border, so it is added on both sides.
    return Geometry{attributes.x, attributes.y, attributes.width + 2 * border,
                    attributes.height + 2 * border};
}

Geometry OnScreen(Display* display, Window window)
{
    const Geometry size = GeometryOf(display, window);
    int x = 0;
    int y = 0;
    Window child = None;
    // Maps the window's origin into root coordinates; the child and the return value are not used.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Geometry{x, y, size.width, size.height};
}

bool Inside(const Geometry& inner, const Geometry& outer)
{
    // Shared edges count as inside: inner may touch outer's bounds exactly.
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::ostream& operator<<(std::ostream& out, const Geometry& geometry)
{
    // Only non-negative offsets get a "+", since negative ones carry their own minus: 400x300 at
    // (-5,10) prints 400x300-5+10.
    return out << geometry.width << "x" << geometry.height << (geometry.x >= 0 ? "+" : "")
               << geometry.x << (geometry.y >= 0 ? "+" : "") << geometry.y;
}

}  // namespace x11test
