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

#include <set>
#include <string>
#include <vector>

#include "curve/settings.h"
#include "program.h"
#include "record.h"
#include "res/icon_picture.h"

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

// The shell asks for a window as tall as the work area whose client is square
// once the frame is taken off: with the frame the manager really draws.
TEST(Desktop, TheWindowFitsTheWorkAreaWithASquareClient)
{
    for (const Manager manager :
         {Manager::kOpenbox, Manager::kMetacity, Manager::kXfwm4, Manager::kXfwm4Compositing}) {
        SCOPED_TRACE(NameOf(manager));
        Running run(Screen(1280, 1024), manager);
        ExpectShows(run, curve::kInitialSettings);
        const Geometry client = OnScreen(run.display(), run.window);
        const Geometry frame = FrameOf(run.display(), run.window);
        const Geometry area = WorkArea(run.display());
        EXPECT_EQ(client.width, client.height) << "client " << client;
        EXPECT_TRUE(Inside(frame, area)) << "frame " << frame << ", work area " << area;
        EXPECT_EQ(frame.height, area.height) << "frame " << frame << ", work area " << area;
    }
}

TEST(Desktop, PanelsStayUncovered)
{
    struct PanelCase {
        const char* label;
        x11test::Panel panel;
    };
    // The program asks for (80, 0): under either panel without a manager's help.
    const PanelCase cases[] = {
        {"top panel", {Edge::kTop, 40}},
        {"left panel", {Edge::kLeft, 120}},
    };
    for (const PanelCase& panelCase : cases) {
        SCOPED_TRACE(panelCase.label);
        Running run(Screen(1280, 1024), Manager::kOpenbox, {panelCase.panel});
        ExpectShows(run, curve::kInitialSettings);
        const Geometry client = OnScreen(run.display(), run.window);
        const Geometry frame = FrameOf(run.display(), run.window);
        const Geometry area = WorkArea(run.display());
        EXPECT_TRUE(Inside(frame, area)) << "frame " << frame << ", work area " << area;
        EXPECT_EQ(client.width, client.height) << "client " << client;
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
            run, x11test::ExpectedTitle(curve::kInitialSettings, client.width, client.height)));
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
// window outright; the program must then end as after any other close.
TEST(Desktop, AWindowDestroyedByAnotherClientEndsTheProgram)
{
    struct DestroyCase {
        const char* label;
        Manager manager;
        int repaintsUnderWay;  // keys sent just before, whose paints may still be going
    };
    const DestroyCase cases[] = {
        {"idle, no window manager", Manager::kNone, 0},
        {"idle, under openbox", Manager::kOpenbox, 0},
        {"while repainting, under openbox", Manager::kOpenbox, 40},
    };
    for (const DestroyCase& destroy : cases) {
        SCOPED_TRACE(destroy.label);
        Running run(Screen(1024, 768), destroy.manager);
        ExpectShows(run, curve::kInitialSettings);
        for (int i = 0; i < destroy.repaintsUnderWay; ++i) {
            x11test::SendKey(run.display(), run.window, i % 2 == 0 ? XK_Right : XK_Home, 0);
        }
        XDestroyWindow(run.display(), run.window);
        XSync(run.display(), False);
        EXPECT_EQ(run.program.WaitForExit(), 0);
        EXPECT_TRUE(run.EndsCleanly());  // nothing on standard error either
    }
}

}  // namespace
