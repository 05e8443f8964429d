/*
 * Starts X window managers and panels on a test X server, waits until they are really working, and
 * reads back where windows are. WindowManager clears stale root properties, writes any
 * configuration into a throwaway home, launches the manager, then polls until it holds
 * substructure redirect, has published its EWMH properties where it follows them, and actually
 * maps a probe window. Tint2 and AddPanel likewise wait until their reserved strip shows in the
 * work area, or until the manager lists the dock. The geometry helpers read _NET_WORKAREA,
 * _NET_FRAME_EXTENTS or the window tree, falling back to the root's size or the outermost parent
 * when a property is missing. A failed wait throws std::runtime_error.
 */
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include <algorithm>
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

// fluxbox with its toolbar across the top of its first monitor, and no
// wallpaper (setting one would open a message window on a bare server). The
// version keeps fluxbox from rewriting the file as an old configuration.
std::string FluxboxConfiguration(const std::string& home)
{
    // styleOverlay names the overlay file that CommandOf writes beside this one, holding
    // "background: none".
    return "session.configVersion: 13\n"
           "session.screen0.toolbar.visible: true\n"
           "session.screen0.toolbar.placement: TopCenter\n"
           "session.screen0.toolbar.widthPercent: 100\n"
           "session.screen0.toolbar.onhead: 1\n"
           "session.screen0.rootCommand: true\n"
           "session.styleOverlay: " + home + "/overlay\n";
}

// tint2 with nothing but its task list, along the top of every monitor.
std::string Tint2Configuration(int thickness)
{
    // The Tint2 constructor waits for the work area to begin at least thickness pixels down, which
    // needs the space this reserves.
    return "panel_items = T\n"
           "panel_position = top center horizontal\n"
           "panel_size = 100% " + std::to_string(thickness) + "\n"
           "panel_monitor = all\n"
           "strut_policy = follow_size\n"
           "panel_layer = top\n"
           "panel_dock = 0\n"
           "autohide = 0\n";
}

// Builds the manager's command line, first writing configuration files under home for the managers
// that need them. kNone gives an empty command, which the constructor never uses because it
// returns early for kNone.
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
        // The temporary stream is flushed and closed at the end of this statement, before twm is
        // started with the file.
        std::ofstream(configuration) << kTwmConfiguration;
        return {"twm", "-f", configuration};
    }
    case Manager::kFluxbox: {
        // Where fluxbox looks for it; elsewhere it reads parts of it only.
        std::filesystem::create_directory(home + "/.fluxbox");
        const std::string configuration = home + "/.fluxbox/init";
        std::ofstream(configuration) << FluxboxConfiguration(home);
        std::ofstream(home + "/overlay") << "background: none\n";
        return {"fluxbox", "-rc", configuration};
    }
    case Manager::kNone:
        break;
    }
    return {};
}

// twm, and the absence of any manager, publish no _NET_ properties, so waits on them are skipped
// for these two cases.
bool FollowsExtendedHints(Manager manager)
{
    return manager != Manager::kTwm && manager != Manager::kNone;
}

// Someone has taken over the root's SubstructureRedirect: a window manager.
bool ManagesTheScreen(Display* display)
{
    XWindowAttributes root = {};
    // all_event_masks is the union of every client's selection on the root. Only one client can
    // hold SubstructureRedirect, so the bit being set means a manager has it.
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
    // Up to 100 tries of 200 ms each, about 20 seconds, before the manager is judged not to map
    // windows.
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
        // Each try sends the map request again, so one that the starting manager dropped is
        // repeated.
        XMapWindow(display, probe);
        XSync(display, False);
        shown = WaitUntil([&] { return Viewable(display, probe); }, kWhile);
    }
    // The probe is destroyed once the answer is known, so it does not stay on the shared server.
    XDestroyWindow(display, probe);
    XSync(display, False);
    return shown;
}

// A manager's check window that names itself: one that has exited left at
// most a stale id behind.
bool ManagerIsLive(Display* display)
{
    // The root's property names the manager's check window, and that window must carry the same
    // property naming itself. The window of a manager that has exited no longer exists, so reading
    // from it gives nothing.
    const std::vector<long> check =
        ReadLongs(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) {
        return false;
    }
    const std::vector<long> itself =
        ReadLongs(display, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK");
    return !itself.empty() && itself[0] == check[0];
}

void SetCardinals(Display* display, Window window, const char* property,
                  const std::vector<long>& values)
{
    // Xlib takes format-32 data as an array of long whatever long's size, hence the vector of
    // long.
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
    case Manager::kFluxbox:
        return "fluxbox";
    }
    return "?";
}

TemporaryDirectory::TemporaryDirectory(const char* purpose)
{
    char pattern[] = "/tmp/wyreno-XXXXXX";
    // mkdtemp fills in this stack array, and the path is copied into path_ before the array goes
    // out of scope.
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        throw std::runtime_error(std::string("cannot make a directory for ") + purpose);
    }
    path_ = made;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing, even when the directory is
    // already gone.
    std::filesystem::remove_all(path_, ignored);
}

WindowManager::WindowManager(const XServer& server, Manager manager)
{
    // kNone starts nothing, leaving home_ and process_ empty.
    if (manager == Manager::kNone) {
        return;
    }
    // What an earlier manager on a shared server left behind would look like
    // this one being ready.
    Display* display = server.display();
    const Window root = DefaultRootWindow(display);
    XDeleteProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False));
    // The sync makes the deletions reach the server before the manager starts, so the wait below
    // sees only what this manager publishes.
    XSync(display, False);
    home_ = std::make_unique<TemporaryDirectory>("the window manager");
    const std::string& home = home_->path();
    // Every place the manager might read or write settings points into the throwaway home.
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
    const bool extendedHints = FollowsExtendedHints(manager);
    // For twm only the redirect is awaited. For fluxbox a work area that starts below its toolbar
    // (y above 0) is also needed.
    const bool ready = WaitUntil([&] {
        return ManagesTheScreen(display) &&
               (!extendedHints ||
                (!ReadLongs(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK")
                      .empty() &&
                 !ReadLongs(display, DefaultRootWindow(display), "_NET_WORKAREA").empty())) &&
               // fluxbox publishes its work area first without its toolbar
               (manager != Manager::kFluxbox || WorkArea(display).y > 0);
    });
    // Published properties are not enough on their own; a probe window must actually become
    // viewable.
    if (!ready || !MapsWindows(display)) {
        throw std::runtime_error(std::string(NameOf(manager)) + " did not take over the screen");
    }
}

WindowManager::~WindowManager() = default;

Tint2::Tint2(const XServer& server, int thickness) : home_("tint2")
{
    const std::string configuration = home_.path() + "/tint2rc";
    std::ofstream(configuration) << Tint2Configuration(thickness);
    process_ = std::make_unique<Process>(
        std::vector<std::string>{"tint2", "-c", configuration}, server.name(), false,
        std::vector<std::string>{"HOME=" + home_.path(), "NO_AT_BRIDGE=1"}, true);
    Display* display = server.display();
    // tint2 counts as ready once the work area begins at least thickness pixels from the top.
    if (!WaitUntil([&] { return WorkArea(display).y >= thickness; })) {
        throw std::runtime_error("tint2 did not reserve its space");
    }
}

Tint2::~Tint2() = default;

// Places a white dock window along one edge of a monitor, or of the whole screen when
// panel.monitor has no width. It reserves that strip through both strut properties, then waits
// until whichever is present (a bare server or a manager) shows it was honoured.
Window AddPanel(Display* display, const Panel& panel)
{
    const Edge edge = panel.edge;
    const int thickness = panel.thickness;
    const int screen = DefaultScreen(display);
    const Geometry root = GeometryOf(display, DefaultRootWindow(display));
    const int width = root.width;
    const int height = root.height;
    const Geometry monitor =
        panel.monitor.width > 0 ? panel.monitor : Geometry{0, 0, width, height};
    Geometry place = monitor;
    // left, right, top, bottom, then the start and end of each along its
    // edge; each thickness counts from the screen's edge
    std::vector<long> strut(12, 0);
    switch (edge) {
    case Edge::kLeft:
        place.width = thickness;
        // The left thickness counts from the screen's left edge, so a 30-pixel panel on a monitor
        // at x 1920 reserves 1950, over the monitor's rows only.
        strut[0] = monitor.x + thickness;
        strut[4] = monitor.y;
        strut[5] = monitor.y + monitor.height - 1;
        break;
    case Edge::kTop:
        place.height = thickness;
        strut[2] = monitor.y + thickness;
        strut[8] = monitor.x;
        strut[9] = monitor.x + monitor.width - 1;
        break;
    case Edge::kBottom:
        place.y = monitor.y + monitor.height - thickness;
        place.height = thickness;
        // The bottom strut counts up from the root's bottom edge. On a 1080-high screen with a
        // 40-pixel panel on a full-height monitor, place.y is 1040 and the strut is 40.
        strut[3] = height - place.y;
        strut[10] = monitor.x;
        strut[11] = monitor.x + monitor.width - 1;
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
    // The older property carries only the four thicknesses, without the spans along each edge.
    SetCardinals(display, dockWindow, "_NET_WM_STRUT", {strut[0], strut[1], strut[2], strut[3]});
    XMapWindow(display, dockWindow);
    XSync(display, False);

    // This is checked once, after mapping. Without a live EWMH manager nothing honours struts, so
    // the dock only has to become viewable.
    const bool managed = ManagerIsLive(display);
    const bool wholeScreen = monitor.width == width && monitor.height == height;
    const bool ready = WaitUntil([&] {
        if (!managed) {
            return Viewable(display, dockWindow);
        }
        if (!wholeScreen) {
            // For a panel on part of the screen, the wait is for the dock to appear in
            // _NET_CLIENT_LIST rather than for the work area to change.
            bool listed = false;
            for (const long client :
                 ReadLongs(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
                listed = listed || static_cast<Window>(client) == dockWindow;
            }
            return listed;
        }
        const Geometry area = WorkArea(display);
        switch (edge) {
        case Edge::kLeft:
            return area.x >= thickness;
        case Edge::kTop:
            return area.y >= thickness;
        case Edge::kBottom:
            // For the bottom edge, the work area must end at or above height minus thickness.
            return area.y + area.height <= height - thickness;
        }
        return false;
    });
    if (!ready) {
        throw std::runtime_error("the window manager did not take the panel in hand");
    }
    return dockWindow;
}

Geometry WorkArea(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const std::vector<long> desktops = ReadLongs(display, root, "_NET_CURRENT_DESKTOP");
    const std::size_t desktop =
        desktops.empty() || desktops[0] < 0 ? 0 : static_cast<std::size_t>(desktops[0]);
    const std::vector<long> areas = ReadLongs(display, root, "_NET_WORKAREA");
    // _NET_WORKAREA holds four numbers per desktop, so desktop 2 needs at least 12 values and
    // reads entries 8 to 11.
    if (areas.size() >= desktop * 4 + 4) {
        const long* area = &areas[desktop * 4];
        return Geometry{static_cast<int>(area[0]), static_cast<int>(area[1]),
                        static_cast<int>(area[2]), static_cast<int>(area[3])};
    }
    // The root's size as it is now: Xlib keeps the size the screen had when
    // the connection opened, and xrandr may have changed it since.
    const Geometry screen = GeometryOf(display, root);
    return Geometry{0, 0, screen.width, screen.height};
}

Geometry FrameOf(Display* display, Window window)
{
    // The extents come in the order left, right, top, bottom.
    const std::vector<long> extents = ReadLongs(display, window, "_NET_FRAME_EXTENTS");
    if (extents.size() == 4) {
        const Geometry client = OnScreen(display, window);
        const auto left = static_cast<int>(extents[0]);
        const auto right = static_cast<int>(extents[1]);
        const auto top = static_cast<int>(extents[2]);
        const auto bottom = static_cast<int>(extents[3]);
        // The frame grows outward from the client by each extent: a client at 100,50 sized 400x300
        // with extents 4,4,19,4 gives a frame at 96,31 sized 408x327.
        return Geometry{client.x - left, client.y - top, client.width + left + right,
                        client.height + top + bottom};
    }
    const Window root = DefaultRootWindow(display);
    Window frame = window;
    // Without extents, this climbs parents until it reaches the child of the root, which is the
    // outermost frame a reparenting manager made, or the window itself when it was never
    // reparented.
    for (;;) {
        Window rootReturned = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, frame, &rootReturned, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            // XQueryTree allocates the list of children, which is freed at each step since only
            // the parent is used.
            XFree(children);
        }
        if (parent == root || parent == None) {
            break;
        }
        frame = parent;
    }
    XWindowAttributes attributes = {};
    if (XGetWindowAttributes(display, frame, &attributes) == 0) {
        return Geometry{0, 0, 0, 0};
    }
    const int border = attributes.border_width;
    // The size adds the border on both sides. x and y are relative to the frame's parent, which is
    // the root unless the climb stopped early.
    return Geometry{attributes.x, attributes.y, attributes.width + 2 * border,
                    attributes.height + 2 * border};
}

Geometry OnScreen(Display* display, Window window)
{
    const Geometry size = GeometryOf(display, window);
    int x = 0;
    int y = 0;
    Window child = None;
    // Translating the window's origin into root coordinates gives its position on screen through
    // any frames around it.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Geometry{x, y, size.width, size.height};
}

Geometry Intersection(const Geometry& a, const Geometry& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a zero size: spans 0..10 and 20..30 give left 20, right
    // 10, and width 0.
    return Geometry{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

bool Inside(const Geometry& inner, const Geometry& outer)
{
    // Far edges are exclusive, so an inner rectangle that ends exactly at the outer one's right or
    // bottom edge still counts as inside.
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::ostream& operator<<(std::ostream& out, const Geometry& geometry)
{
    // Prints X geometry form WxH+X+Y. "+" is added only before non-negative offsets because a
    // negative one prints its own minus, as in 400x300-5+10.
    return out << geometry.width << "x" << geometry.height << (geometry.x >= 0 ? "+" : "")
               << geometry.x << (geometry.y >= 0 ? "+" : "") << geometry.y;
}

}  // namespace x11test
