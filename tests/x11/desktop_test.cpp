// The native program on a real desktop: under window managers from the
// distribution, each started by the test on its own Xvfb. The window must fit
// the work area the manager leaves, with a square client, clear of panels and
// within a portrait screen; the program must end when another client destroys
// its window; colormapped screens must get the right colours without losing
// colormap cells; the icon must reach managers that read only ICCCM hints;
// and a window as large as a big screen is painted once at start-up.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "curve/settings.h"
#include "model.h"
#include "program.h"
#include "record.h"
#include "scripted_manager.h"

namespace {

using curve::CurveSettings;
using x11test::Edge;
using x11test::ExpectShows;
using x11test::FrameOf;
using x11test::Geometry;
using x11test::Inside;
using x11test::Manager;
using x11test::NameOf;
using x11test::OnScreen;
using x11test::Running;
using x11test::ServerOptions;
using x11test::WorkArea;

ServerOptions Screen(int width, int height)
{
    ServerOptions options;
    options.width = width;
    options.height = height;
    return options;
}

// ---- The frame, the work area and panels --------------------------------------

// Whether the window has settled into the work area: a square client in a
// frame as tall as the work area, at (80, 0) of it. A window manager that does
// not tell its frame beforehand (fluxbox, twm) shows it once the window is
// mapped, and the window then settles to it.
testing::AssertionResult SettlesIntoTheWorkArea(const Running& run)
{
    Geometry client = {};
    Geometry frame = {};
    Geometry area = {};
    const bool settled = x11test::WaitUntil([&] {
        client = OnScreen(run.display(), run.window);
        frame = FrameOf(run.display(), run.window);
        area = WorkArea(run.display());
        return client.width == client.height && Inside(frame, area) &&
               frame.height == area.height && frame.x == area.x + x11test::kWindowLeft &&
               frame.y == area.y + x11test::kWindowTop;
    });
    if (settled) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "client " << client << ", frame " << frame << ", work area " << area;
}

// Whether the window has settled into the screen less every dock's strut,
// under a manager that places it where it chooses: a square client, the
// whole frame within that area.
testing::AssertionResult SettlesWithinTheDocks(const Running& run)
{
    Geometry client = {};
    Geometry frame = {};
    Geometry area = {};
    const bool settled = x11test::WaitUntil([&] {
        // One moment's geometry: the manager may be moving the window.
        XGrabServer(run.display());
        client = OnScreen(run.display(), run.window);
        frame = FrameOf(run.display(), run.window);
        area = x11test::ScreenLessStruts(run.display());
        XUngrabServer(run.display());
        XFlush(run.display());
        return client.width == client.height && Inside(frame, area) &&
               frame.height == area.height;
    });
    if (settled) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "client " << client << ", frame " << frame << ", screen less docks " << area;
}

// The shell asks for a window as tall as the work area whose client is square
// once the frame is taken off: with the frame the manager really draws. The
// program paints at most twice on the way: once more only when the manager
// tells its frame late and the window settles to it. Managers that publish
// no work area leave it to the program to find their docks.
TEST(Desktop, TheWindowFitsTheWorkAreaWithASquareClient)
{
    const struct {
        Manager manager;
        bool publishesWorkArea;
    } cases[] = {
        {Manager::kOpenbox, true}, {Manager::kMetacity, true},
        {Manager::kXfwm4, true},   {Manager::kXfwm4Compositing, true},
        {Manager::kFluxbox, true}, {Manager::kTwm, true},
        {Manager::kI3, false},     {Manager::kAwesome, false},
        {Manager::kBspwm, false},
    };
    for (const auto& fitCase : cases) {
        SCOPED_TRACE(NameOf(fitCase.manager));
        ServerOptions options = Screen(1280, 1024);
        options.recordRequests = true;
        Running run(options, fitCase.manager);
        EXPECT_TRUE(fitCase.publishesWorkArea ? SettlesIntoTheWorkArea(run)
                                              : SettlesWithinTheDocks(run));
        ExpectShows(run, model::Initial());
        EXPECT_TRUE(run.EndsCleanly());
        x11test::RequestRecorder& requests = *run.server.requests();
        requests.Finish();
        EXPECT_LE(requests.Count(run.window, X_PolyFillRectangle), 2);
    }
}

// A manager that answers late: metacity stopped while the program starts, so
// that the program opens its window with the frame it assumes (a classic one,
// lower than metacity's), and going on once the window is there. Metacity then
// keeps the taller frame inside the work area with a size of its own, and the
// window settles to the size that fits the real frame: it is painted once, at
// that size, not at the sizes it passes on the way.
TEST(Desktop, AManagerThatAnswersLateHasTheWindowPaintedOnceSettled)
{
    ServerOptions options = Screen(1280, 1024);
    options.recordRequests = true;
    const x11test::XServer server(options);
    const x11test::WindowManager metacity(server, Manager::kMetacity);
    ASSERT_EQ(kill(metacity.pid(), SIGSTOP), 0);
    Running run(server, Manager::kNone);
    ASSERT_EQ(kill(metacity.pid(), SIGCONT), 0);
    EXPECT_TRUE(SettlesIntoTheWorkArea(run));
    ExpectShows(run, model::Initial());
    EXPECT_TRUE(run.EndsCleanly());
    x11test::RequestRecorder& requests = *server.requests();
    requests.Finish();
    EXPECT_EQ(requests.Count(run.window, X_PolyFillRectangle), 1);
}

TEST(Desktop, PanelsStayUncovered)
{
    struct PanelCase {
        const char* label;
        Manager manager;
        x11test::Panel panel;  // none when its thickness is 0
        int tint2Thickness;    // tint2 along the top, when not 0
    };
    // The program asks for (80, 0) of the work area: under any of the panels
    // if it took the screen's corner.
    const PanelCase cases[] = {
        {"top panel", Manager::kOpenbox, {Edge::kTop, 40}, 0},
        {"left panel", Manager::kOpenbox, {Edge::kLeft, 120}, 0},
        {"fluxbox's toolbar at the top", Manager::kFluxbox, {Edge::kTop, 0}, 0},
        {"tint2 at the top under fluxbox", Manager::kFluxbox, {Edge::kTop, 0}, 30},
    };
    for (const PanelCase& panelCase : cases) {
        SCOPED_TRACE(panelCase.label);
        const x11test::XServer server(Screen(1280, 1024));
        std::unique_ptr<x11test::Tint2> tint2;
        Running run(server, panelCase.manager, [&](Display* display) {
            if (panelCase.panel.thickness > 0) {
                x11test::AddPanel(display, panelCase.panel);
            }
            if (panelCase.tint2Thickness > 0) {
                tint2 = std::make_unique<x11test::Tint2>(server, panelCase.tint2Thickness);
            }
        });
        EXPECT_TRUE(SettlesIntoTheWorkArea(run));
        ExpectShows(run, model::Initial());
    }
}

// A dock along the bottom of the screen, reserving its thickness with
// _NET_WM_STRUT_PARTIAL; returns once the window manager has reparented it.
void AddReparentedDock(Display* display, int thickness)
{
    const Geometry screen = x11test::GeometryOf(display, DefaultRootWindow(display));
    const Window dock = XCreateSimpleWindow(display, DefaultRootWindow(display), 0,
                                            screen.height - thickness,
                                            static_cast<unsigned>(screen.width),
                                            static_cast<unsigned>(thickness), 0, 0, 0);
    const Atom dockType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dockType), 1);
    const long strut[12] = {0, 0, 0, thickness, 0, 0, 0, 0, 0, 0, 0, screen.width - 1};
    XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XMapWindow(display, dock);
    XSync(display, False);
    ASSERT_TRUE(x11test::WaitUntil([&] {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, dock, &root, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        XWindowAttributes attributes = {};
        return parent != root && XGetWindowAttributes(display, dock, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    })) << "the dock was not framed";
}

// What real managers do now and then, by a manager of the tests' own with no
// _NET_WORKAREA: it tells no frame first and its real one (awesome's) a few
// milliseconds later; it gives a new window a size of its own before it reads
// the program's (kwin's frame and its fitting to the screen); it reparents a
// dock and leaves it out of its client list (as i3 does its bar). The window
// ends with a square client in a frame as tall as the screen less the dock,
// and is painted at most twice, never at a size it is about to leave.
TEST(Desktop, TheWindowFollowsALateFrameAndDocksTheManagerHides)
{
    constexpr x11test::FrameExtents kAwesomes = {1, 1, 22, 1};
    constexpr x11test::FrameExtents kKwins = {0, 0, 41, 0};
    constexpr int kDock = 40;
    const struct {
        const char* label;
        x11test::Script script;
        int dock;  // its thickness, or 0 for none
    } cases[] = {
        {"no frame told first, the real one a moment later", {kAwesomes, true, false}, 0},
        {"a size of the manager's own first", {kKwins, false, true}, 0},
        {"a dock reparented and left out of the client list", {kAwesomes, false, false}, kDock},
        {"a late frame and a hidden dock", {kAwesomes, true, false}, kDock},
    };
    for (const auto& scripted : cases) {
        SCOPED_TRACE(scripted.label);
        const x11test::FrameExtents& real = scripted.script.frame;
        ServerOptions options = Screen(1280, 1024);
        options.recordRequests = true;
        const x11test::XServer server(options);
        const x11test::ScriptedManager manager(server, scripted.script);
        Running run(server, Manager::kNone, [&](Display* display) {
            if (scripted.dock > 0) {
                AddReparentedDock(display, scripted.dock);
            }
        });
        Display* display = run.display();
        const Geometry area = {0, 0, options.width, options.height - scripted.dock};
        Geometry client = {};
        Geometry frame = {};
        EXPECT_TRUE(x11test::WaitUntil([&] {
            XGrabServer(display);  // one moment's geometry
            client = OnScreen(display, run.window);
            frame = FrameOf(display, run.window);
            const std::vector<long> told =
                x11test::ReadLongs(display, run.window, "_NET_FRAME_EXTENTS");
            XUngrabServer(display);
            XFlush(display);
            return told == std::vector<long>{real.left, real.right, real.top, real.bottom} &&
                   client.width == client.height && Inside(frame, area) &&
                   frame.height == area.height;
        })) << "client " << client << ", frame " << frame << ", work area " << area;
        ExpectShows(run, model::Initial());
        EXPECT_TRUE(run.EndsCleanly());
        x11test::RequestRecorder& requests = *run.server.requests();
        requests.Finish();
        EXPECT_LE(requests.Count(run.window, X_PolyFillRectangle), 2);
    }
}

// On a screen narrower than the window the shell asks for, a new window gets
// at most the screen's width with the frame's borders around it (without a
// window manager, the client is exactly as wide as the screen), and a window
// manager keeps the whole frame, its buttons included, on the screen.
TEST(Desktop, APortraitScreenLimitsTheWidth)
{
    constexpr int kWidth = 768;
    constexpr int kHeight = 1024;
    for (const Manager manager : {Manager::kNone, Manager::kOpenbox}) {
        SCOPED_TRACE(NameOf(manager));
        Running run(Screen(kWidth, kHeight), manager);
        const Geometry client = OnScreen(run.display(), run.window);
        EXPECT_TRUE(x11test::ShowsTitle(
            run, x11test::ExpectedTitle(model::Initial(), client.width, client.height)));
        EXPECT_GT(client.height, client.width) << "client " << client;
        if (manager == Manager::kNone) {
            EXPECT_EQ(client.width, kWidth) << "client " << client;
        } else {
            const Geometry frame = FrameOf(run.display(), run.window);
            EXPECT_TRUE(Inside(frame, Geometry{0, 0, kWidth, kHeight})) << "frame " << frame;
        }
    }
}

// ---- Destruction by another client --------------------------------------------

// xdotool windowclose, a session manager or a buggy tool may destroy the
// window outright; the program must then end as after any other close, also
// when requests about the window are still on their way: they fail, and that
// is no reason to end with an error.
TEST(Desktop, AWindowDestroyedByAnotherClientEndsTheProgram)
{
    struct DestroyCase {
        const char* label;
        Manager manager;
        bool paintOnItsWay;
    };
    const DestroyCase cases[] = {
        {"idle, no window manager", Manager::kNone, false},
        {"idle, under openbox", Manager::kOpenbox, false},
        {"with a paint on its way, under openbox", Manager::kOpenbox, true},
    };
    // Ample for the program to paint for a key; should it take longer, its
    // requests come after the window has gone anyway.
    constexpr std::chrono::milliseconds kPaintTime{300};
    for (const DestroyCase& destroy : cases) {
        SCOPED_TRACE(destroy.label);
        Running run(Screen(1024, 768), destroy.manager);
        Display* display = run.display();
        ExpectShows(run, model::Initial());
        if (destroy.paintOnItsWay) {
            // A first key, so that the program has the keyboard map and
            // needs no reply from the server for the next.
            x11test::SendKey(display, run.window, XK_Right, 0);
            CurveSettings expected = model::Initial();
            model::Apply(expected, model::Command::RingUp);
            ExpectShows(run, expected);
            // The next key reaches the program while it is stopped; then the
            // test holds the server, so that the paint the program sends for
            // the key waits unread until the window has been destroyed.
            kill(run.program.pid(), SIGSTOP);
            x11test::SendKey(display, run.window, XK_Right, 0);
            XSync(display, False);
            XGrabServer(display);
            XSync(display, False);
            kill(run.program.pid(), SIGCONT);
            std::this_thread::sleep_for(kPaintTime);
        }
        XDestroyWindow(display, run.window);
        XUngrabServer(display);
        XSync(display, False);
        EXPECT_EQ(run.program.WaitForExit(), 0);
        EXPECT_TRUE(run.EndsCleanly());  // nothing on standard error either
    }
}

// ---- Colormapped screens -------------------------------------------------------

ServerOptions EightBitScreen()
{
    ServerOptions options = Screen(1024, 768);
    options.depth = 8;
    options.recordRequests = true;
    return options;
}

// Asks the program's client's count of one request again until it reaches
// at least the number given.
bool Sent(const Running& run, int opcode, int count)
{
    x11test::RequestRecorder& requests = *run.server.requests();
    return x11test::WaitUntil([&] {
        requests.Update();
        return requests.Count(run.window, opcode) >= count;
    });
}

// Every colour the program uses takes a colormap cell once: fifty repaints
// through the ten colours allocate no more cells than there are colours, and
// all of them are given back when the program ends.
TEST(Desktop, AColormappedScreenAllocatesEachColourOnce)
{
    constexpr int kRounds = 5;
    constexpr int kDigits = 10;
    Running run(EightBitScreen(), Manager::kOpenbox);
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);

    std::set<curve::Color> colors = {expected.penColor, 0x000000};  // and the black ground
    x11test::RequestRecorder& requests = *run.server.requests();
    requests.Update();
    int fills = requests.Count(run.window, X_PolyFillRectangle);
    for (int round = 0; round < kRounds; ++round) {
        for (int digit = 0; digit < kDigits; ++digit) {
            x11test::SendKey(run.display(), run.window, XK_0 + digit, 0);
            model::Apply(expected, model::Command::Colour, digit);
            colors.insert(expected.penColor);
            // Each key's repaint erases first; the next key waits for it.
            ASSERT_TRUE(Sent(run, X_PolyFillRectangle, ++fills)) << "no repaint for a key";
        }
    }
    ExpectShows(run, expected);
    const int allocated = requests.Count(run.window, X_AllocColor);
    EXPECT_GE(allocated, 1);
    EXPECT_LE(allocated, static_cast<int>(colors.size()));

    EXPECT_TRUE(run.EndsCleanly());
    requests.Finish();
    EXPECT_EQ(requests.FreedCells(run.window), allocated);
}

// Another client holds every free cell: the program draws with the nearest
// colour the colormap holds, not with white.
TEST(Desktop, AColormapWithoutFreeCellsGivesTheNearestColour)
{
    struct Stand {
        curve::Color color;     // a colour the program draws in
        curve::Color nearest;   // held by the other client, one step off
        curve::Color fartherOff;
    };
    const Stand stands[] = {
        {model::Initial().penColor, 0x00955AF0, 0x00935AF0},
        {model::DigitColour(8), 0x00CB33AA, 0x00C933AA},
    };
    constexpr curve::Color kElsewhere = 0x00008000;  // every other held cell: far from both

    const auto holdEveryCell = [&](Display* display) {
        const Colormap colormap = DefaultColormap(display, DefaultScreen(display));
        // None of the colours is in the colormap already (the window
        // manager's own would be shared, and rightly so).
        for (const std::uint32_t present : x11test::ColormapColors(display)) {
            for (const Stand& stand : stands) {
                ASSERT_NE(present, x11test::RgbOf(stand.color))
                    << "the colormap holds a colour of the test";
            }
        }
        std::vector<unsigned long> held;
        unsigned long pixel = 0;
        while (XAllocColorCells(display, colormap, False, nullptr, 0, &pixel, 1) != 0) {
            held.push_back(pixel);
        }
        ASSERT_GE(held.size(), 2 * std::size(stands));
        std::vector<curve::Color> colors(held.size(), kElsewhere);
        for (std::size_t i = 0; i < std::size(stands); ++i) {
            colors[2 * i] = stands[i].nearest;
            colors[2 * i + 1] = stands[i].fartherOff;
        }
        for (std::size_t i = 0; i < held.size(); ++i) {
            XColor cell = {};
            cell.pixel = held[i];
            cell.red = static_cast<unsigned short>((colors[i] & 0xFFU) * 257);
            cell.green = static_cast<unsigned short>(((colors[i] >> 8) & 0xFFU) * 257);
            cell.blue = static_cast<unsigned short>(((colors[i] >> 16) & 0xFFU) * 257);
            cell.flags = DoRed | DoGreen | DoBlue;
            XStoreColor(display, colormap, &cell);
        }
    };
    Running run(EightBitScreen(), Manager::kOpenbox, holdEveryCell);

    CurveSettings drawn = model::Initial();
    drawn.penColor = stands[0].nearest;
    ExpectShows(run, drawn);
    x11test::SendKey(run.display(), run.window, XK_8, 0);
    drawn.penColor = stands[1].nearest;
    ExpectShows(run, drawn);
}

// A DirectColor default visual (Xvfb -cc 5): its colormap is writable and
// holds anything at first, so colours are allocated as on a colormapped
// screen; the background is black and the curve exactly the palette's colour,
// also after a colour key.
TEST(Desktop, ADirectColorScreenShowsTheExactColours)
{
    constexpr int kDirectColor = 5;
    ServerOptions options = Screen(1024, 768);
    options.visualClass = kDirectColor;
    Running run(options);
    ASSERT_EQ(DefaultVisual(run.display(), DefaultScreen(run.display()))->c_class, DirectColor);
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    x11test::SendKey(run.display(), run.window, XK_4, 0);
    model::Apply(expected, model::Command::Colour, 4);
    ExpectShows(run, expected);
}

// A 30-bit TrueColor screen has 10 bits a component: every colour of the
// palette reads back exactly as on a 24-bit screen, the program's 8-bit
// components spread over the whole wider scale.
TEST(Desktop, AThirtyBitScreenShowsTheExactColours)
{
    constexpr int kDigits = 10;
    ServerOptions options = Screen(640, 480);
    options.depth = 30;
    Running run(options);
    ASSERT_EQ(DefaultDepth(run.display(), DefaultScreen(run.display())), 30);
    CurveSettings expected = model::Initial();
    ExpectShows(run, expected);
    for (int digit = 0; digit < kDigits; ++digit) {
        SCOPED_TRACE(digit);
        x11test::SendKey(run.display(), run.window, XK_0 + digit, 0);
        model::Apply(expected, model::Command::Colour, digit);
        ExpectShows(run, expected);
    }
}

// ---- The loss of the X server ---------------------------------------------------

// The server dies under the program, or xkill closes its connection: the
// program says so in one sentence of its own, nothing of Xlib's, and ends
// with code 1.
TEST(Desktop, LosingTheServerEndsTheProgramWithOneSentence)
{
    enum class Loss { kServerKilled, kConnectionKilled };
    const struct {
        const char* label;
        Loss loss;
    } cases[] = {
        {"the X server killed", Loss::kServerKilled},
        {"its connection killed, as xkill does", Loss::kConnectionKilled},
    };
    for (const auto& lossCase : cases) {
        SCOPED_TRACE(lossCase.label);
        x11test::XServer server(Screen(640, 480));
        x11test::Process program({x11test::ProgramPath()}, server.name(), true,
                                 x11test::SanitizerEnvironment());
        Display* display = server.display();
        const Window window =
            x11test::FindProgramWindow(display, [&] { return program.HasEnded(); });
        ASSERT_NE(window, None) << program.errorOutput();
        // Painted once: the program waits for the server's next event.
        ASSERT_TRUE(x11test::WaitUntil([&] {
            return x11test::ReadProperty(display, window, "_NET_WM_NAME") ==
                       x11test::kInitialTitle ||
                   program.HasEnded();
        }));
        if (lossCase.loss == Loss::kServerKilled) {
            server.Kill();
        } else {
            XKillClient(display, window);
            XSync(display, False);
        }
        EXPECT_EQ(program.WaitForExit(), 1);
        EXPECT_EQ(program.errorOutput(),
                  "wyreno: the connection to the X server " + server.name() + " was lost\n");
    }
}

// ---- The icon ---------------------------------------------------------------------

// Whether a picture shows the program's icon as the two-colour bitmap that
// managers reading only WM_HINTS get: black outlines and wedges, white
// petals. What lies under transparent pixels does not count.
testing::AssertionResult ShowsIconBitmap(const x11test::Picture& picture)
{
    constexpr std::uint32_t kForeground = 0x000000;
    constexpr std::uint32_t kBackground = 0xFFFFFF;
    const std::vector<std::uint32_t> icon = model::IconPixels();
    if (picture.width != model::kIconSide || picture.height != model::kIconSide ||
        picture.pixels.size() != icon.size()) {
        return testing::AssertionFailure()
               << "a picture of " << picture.width << "x" << picture.height;
    }
    int wrong = 0;
    for (std::size_t at = 0; at < icon.size(); ++at) {
        const std::uint32_t expected = icon[at] == model::kIconPetal ? kBackground : kForeground;
        wrong += icon[at] != 0 && picture.pixels[at] != expected ? 1 : 0;
    }
    if (wrong == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << wrong << " pixels differ from the icon";
}

// A viewable 32 x 32 window of the window manager's, below the root: twm's
// icon shows the pixmap in such a window.
Window FindIconWindow(Display* display, Window program)
{
    constexpr int kLevels = 8;  // deeper than any window manager nests its windows
    return x11test::FindWindowBelow(
        display, DefaultRootWindow(display), kLevels, [display, program](Window window) {
            XWindowAttributes attributes = {};
            return window != program && XGetWindowAttributes(display, window, &attributes) != 0 &&
                   attributes.map_state == IsViewable && attributes.width == model::kIconSide &&
                   attributes.height == model::kIconSide;
        });
}

// twm reads only WM_HINTS; minimised, the program shows there as its icon.
TEST(Desktop, TwmShowsTheIconOfAMinimisedWindow)
{
    Running run(Screen(1024, 768), Manager::kTwm);
    Display* display = run.display();
    ExpectShows(run, model::Initial());
    XIconifyWindow(display, run.window, DefaultScreen(display));
    XSync(display, False);
    Window iconWindow = None;
    ASSERT_TRUE(x11test::WaitUntil([&] {
        iconWindow = FindIconWindow(display, run.window);
        return iconWindow != None;
    })) << "twm shows no icon";
    EXPECT_TRUE(ShowsIconBitmap(x11test::TakePicture(display, iconWindow)));
}

// ---- A large screen -----------------------------------------------------------

// The first paint of a window almost as large as a 4096 x 4096 screen is one
// erase and one curve: the server's first exposure is not drawn twice.
TEST(Desktop, ALargeScreenIsPaintedOnceAtStartUp)
{
    ServerOptions options = Screen(4096, 4096);
    options.recordRequests = true;
    Running run(options, Manager::kOpenbox);
    const Geometry client = OnScreen(run.display(), run.window);
    ASSERT_TRUE(x11test::ShowsTitle(
        run, x11test::ExpectedTitle(model::Initial(), client.width, client.height)));
    EXPECT_EQ(client.width, client.height);
    EXPECT_TRUE(x11test::ShowsCurve(run, model::Initial()));
    EXPECT_TRUE(run.EndsCleanly());
    x11test::RequestRecorder& requests = *run.server.requests();
    requests.Finish();
    EXPECT_EQ(requests.Count(run.window, X_PolyFillRectangle), 1);
}

}  // namespace
