// The native program on two monitors, under every window manager tried: on
// Xorg with the dummy driver, which lays out monitors as xrandr tells it
// (Xvfb cannot). The window must open on the primary monitor, at (80, 0) of
// the work area panels leave there, with a square client whose frame fits
// that work area, as on a single monitor of the primary's size.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "curve/settings.h"
#include "model.h"
#include "program.h"

namespace {

using x11test::Edge;
using x11test::FrameOf;
using x11test::Geometry;
using x11test::Inside;
using x11test::Manager;
using x11test::NameOf;
using x11test::OnScreen;
using x11test::Panel;
using x11test::Running;

struct Monitor {
    const char* name;
    Geometry area;
    bool primary;
};

struct Layout {
    const char* name;  // the test's own, in CTest's list
    const char* label;
    int width;  // the screen that holds the monitors
    int height;
    std::vector<Monitor> monitors;
    std::vector<Panel> docks;  // each along an edge of one monitor
};

// Ample for a window manager to frame a window and the program to settle.
constexpr std::chrono::milliseconds kSettling{3000};

const Geometry kLaptop{0, 0, 1366, 768};
const Geometry kExternal{1366, 0, 1920, 1080};
const Geometry kLeftMonitor{0, 0, 1920, 1080};
const Geometry kRightMonitor{1920, 0, 1920, 1080};
// A laptop beside a taller monitor, their bottom edges level.
const Geometry kLowLaptop{0, 312, 1366, 768};
constexpr int kDock = 30;

const Layout kLayouts[] = {
    {"LaptopPrimaryLeft", "a laptop (primary, left) and a larger monitor", 3286, 1080,
     {{"laptop", kLaptop, true}, {"external", kExternal, false}}, {}},
    {"TwoPortrait", "two portrait monitors, the left one primary", 2160, 1920,
     {{"left", {0, 0, 1080, 1920}, true}, {"right", {1080, 0, 1080, 1920}, false}}, {}},
    {"PrimaryOnTheRight", "the primary monitor on the right", 3286, 1080,
     {{"external", {0, 0, 1920, 1080}, false}, {"laptop", {1920, 0, 1366, 768}, true}}, {}},
    {"DockOnEach", "a laptop (primary) and a larger monitor, a dock at the bottom of each", 3286,
     1080,
     {{"laptop", kLaptop, true}, {"external", kExternal, false}},
     {{Edge::kBottom, kDock, kLaptop}, {Edge::kBottom, kDock, kExternal}}},
    // Managers that publish a work area make it 3840 x 1050: one rectangle,
    // which the primary monitor fills in height.
    {"DockOnTheOtherOnly",
     "two monitors side by side, the left one primary, a dock at the bottom of the right one",
     3840, 1080, {{"left", kLeftMonitor, true}, {"right", kRightMonitor, false}},
     {{Edge::kBottom, kDock, kRightMonitor}}},
    // The dock's strut counts from the screen's top, 312 pixels above the laptop's.
    {"BottomAlignedTopDock",
     "a laptop (primary) level at the bottom with a taller monitor, a dock at its top", 3286,
     1080, {{"laptop", kLowLaptop, true}, {"external", kExternal, false}},
     {{Edge::kTop, kDock, kLowLaptop}}},
};

const Manager kManagers[] = {Manager::kNone,  Manager::kOpenbox, Manager::kMetacity,
                             Manager::kXfwm4, Manager::kFluxbox, Manager::kTwm};

// Runs xrandr on the server; true when it succeeds.
bool Xrandr(const x11test::XServer& server, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"xrandr"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    x11test::Process xrandr(command, server.name());
    return xrandr.WaitForExit() == 0;
}

// Lays out the monitors on a new server: the dummy driver's own output off,
// the screen resized, each monitor declared with xrandr --setmonitor (a *
// marks the primary).
bool LayOut(const x11test::XServer& server, const Layout& layout)
{
    std::vector<std::string> arguments = {"--output", "DUMMY0", "--off"};
    arguments.insert(arguments.end(), {"--fb", std::to_string(layout.width) + "x" +
                                                   std::to_string(layout.height)});
    constexpr int kMillimetres = 300;  // any size will do; only pixels count here
    for (const Monitor& monitor : layout.monitors) {
        const Geometry& area = monitor.area;
        arguments.insert(arguments.end(),
                         {"--setmonitor", std::string(monitor.primary ? "*" : "") + monitor.name,
                          std::to_string(area.width) + "/" + std::to_string(kMillimetres) + "x" +
                              std::to_string(area.height) + "/" + std::to_string(kMillimetres) +
                              "+" + std::to_string(area.x) + "+" + std::to_string(area.y),
                          "none"});
    }
    return Xrandr(server, arguments);
}

Geometry PrimaryOf(const Layout& layout)
{
    for (const Monitor& monitor : layout.monitors) {
        if (monitor.primary) {
            return monitor.area;
        }
    }
    return Geometry{0, 0, 0, 0};
}

bool SameArea(const Geometry& a, const Geometry& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The primary monitor's work area as the test knows it: less its own docks
// where there are docks (those of other monitors take nothing of it), or less
// what a window manager's own panel takes of it (fluxbox's toolbar lies on
// the primary monitor, its first). Without a manager that publishes one,
// what others left on the root does not count.
Geometry ExpectedWorkArea(Display* display, const Layout& layout, Manager manager)
{
    Geometry area = PrimaryOf(layout);
    if (!layout.docks.empty()) {
        for (const Panel& dock : layout.docks) {
            if (!SameArea(dock.monitor, area)) {
                continue;
            }
            switch (dock.edge) {
            case Edge::kLeft:
                area.x += dock.thickness;
                area.width -= dock.thickness;
                break;
            case Edge::kTop:
                area.y += dock.thickness;
                area.height -= dock.thickness;
                break;
            case Edge::kBottom:
                area.height -= dock.thickness;
                break;
            }
        }
        return area;
    }
    if (manager == Manager::kNone || manager == Manager::kTwm) {
        return area;
    }
    return x11test::Intersection(area, x11test::WorkArea(display));
}

// The program's window on the layout's primary monitor, once it has settled.
void ExpectOpensOnTheWorkArea(const Running& run, const Layout& layout, Manager manager)
{
    const Geometry primary = PrimaryOf(layout);
    const bool portrait = primary.height > primary.width;
    Display* display = run.display();
    const Geometry area = ExpectedWorkArea(display, layout, manager);
    Geometry client = {};
    Geometry frame = {};
    // The window may settle to the manager's frame after it shows.
    const auto fits = [&] {
        client = OnScreen(display, run.window);
        frame = FrameOf(display, run.window);
        if (portrait) {
            // Limited by the monitor's width, as on a single portrait monitor;
            // looked at once the window has settled to the manager's frame
            // (the whole window is then as tall as the work area), as a
            // manager that tells its frame late (fluxbox, twm) makes the
            // program resize it.
            const bool settled = manager == Manager::kNone || frame.height == area.height;
            return settled && client.height > client.width && client.width <= primary.width &&
                   Inside(Geometry{client.x, client.y, 1, 1}, area);
        }
        if (manager == Manager::kNone) {
            // No frame is drawn; the client is as large as inside the
            // classic frame that the sizes assume.
            return client.width == client.height &&
                   client.height ==
                       area.height - model::kClassicCaption - 2 * model::kClassicBorder &&
                   client.x == area.x + x11test::kWindowLeft &&
                   client.y == area.y + x11test::kWindowTop;
        }
        return client.width == client.height && Inside(frame, area) &&
               frame.height == area.height && frame.x == area.x + x11test::kWindowLeft &&
               frame.y == area.y + x11test::kWindowTop;
    };
    EXPECT_TRUE(x11test::WaitUntil(fits, kSettling))
        << "client " << client << ", frame " << frame << ", work area " << area;
    EXPECT_TRUE(x11test::ShowsTitle(
        run, x11test::ExpectedTitle(model::Initial(), client.width, client.height)));
    EXPECT_TRUE(x11test::ShowsCurve(run, model::Initial()));
}

// How a layout shows in the list of tests.
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.label;
}

// One test per layout, each on a server of its own: under every manager in
// turn, a layout is a minute's work on a busy machine.
class Monitors : public testing::TestWithParam<Layout> {};

TEST_P(Monitors, TheWindowOpensOnThePrimaryMonitorsWorkArea)
{
    const std::string missing = x11test::XorgDummyMissing();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const Layout& layout = GetParam();
    x11test::ServerOptions options;
    options.xorgDummy = true;
    const x11test::XServer server(options);
    SCOPED_TRACE(layout.label);
    ASSERT_TRUE(LayOut(server, layout)) << "xrandr failed";
    for (const Manager manager : kManagers) {
        // twm frames docks like any window; it knows no struts.
        if (!layout.docks.empty() && manager == Manager::kTwm) {
            continue;
        }
        SCOPED_TRACE(NameOf(manager));
        // The docks live on the test's own connection: each run's go
        // before the next.
        std::vector<Window> docks;
        {
            const Running run(server, manager, [&](Display* display) {
                for (const Panel& dock : layout.docks) {
                    docks.push_back(x11test::AddPanel(display, dock));
                }
            });
            ExpectOpensOnTheWorkArea(run, layout, manager);
        }
        for (const Window dock : docks) {
            XDestroyWindow(server.display(), dock);
        }
        XSync(server.display(), False);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Monitors, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

}  // namespace
