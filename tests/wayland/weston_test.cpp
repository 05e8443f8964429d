// End-to-end tests of the native program under weston, which offers no
// server-side decorations: libdecor's own frame above the client area, the
// window with its frame fitting the output, every device pixel of the client
// area at scale 1 and 2, keys from the X server's keyboard, and the frame's
// close button.
#include <gtest/gtest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <set>
#include <string>

#include "client.h"
#include "compositor.h"
#include "model.h"
#include "program.h"
#include "weston.h"

namespace waylandtest {
namespace {

// The height of the title bar that libdecor's cairo plugin draws, in logical
// pixels; its buttons are as wide, the close button rightmost.
constexpr int kTitleBar = 24;

#define SKIP_WITHOUT_WESTON()                             \
    do {                                                  \
        const std::string missing = MissingWestonTools(); \
        if (!missing.empty()) {                           \
            GTEST_SKIP() << missing;                      \
        }                                                 \
    } while (false)

Area InDevicePixels(const Area& area, int scale)
{
    return Area{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
}

// Waits until weston shows the program's window with this title, and
// libdecor's title bar above it (libdecor adds its sub-surfaces after the
// window's first commit).
WestonWindow WaitForTitle(const Weston& weston, const std::string& title)
{
    WestonWindow window;
    x11test::WaitUntil([&] {
        window = FindWindow(weston);
        return window.found && window.hasTitleBar && window.title == title;
    });
    return window;
}

// Waits until the output shows libdecor's title bar painted over its whole
// width (where it lies on the output), with its text, and the client area's
// device pixels exactly the model's curve.
testing::AssertionResult ShowsFrameAndCurve(const Weston& weston,
                                            const model::Settings& settings)
{
    const int scale = weston.options().scale;
    std::string difference;
    const bool shown = x11test::WaitUntil([&] {
        const WestonWindow window = FindWindow(weston);
        const x11test::Picture screen = weston.Screen();
        const x11test::Picture bar = Crop(screen, InDevicePixels(window.titleBar, scale));
        const std::set<std::uint32_t> colours(bar.pixels.begin(), bar.pixels.end());
        if (!window.hasTitleBar || bar.pixels.empty() || colours.count(0) != 0 ||
            colours.size() < 2) {
            difference = "no title bar painted above the client area";
            return false;
        }
        const x11test::Picture client = Crop(screen, InDevicePixels(window.client, scale));
        if (client.width != window.client.width * scale ||
            client.height != window.client.height * scale) {
            difference = "the client area is not wholly on the output";
            return false;
        }
        difference = x11test::CompareWithCurve(client, settings);
        return difference.empty();
    });
    return shown ? testing::AssertionSuccess() : testing::AssertionFailure() << difference;
}

// Puts the pointer at the bottom corner of the output farther from the
// window, so that no cursor, weston's or libdecor's, covers the client area.
void MovePointerAway(const Weston& weston, const WestonWindow& window)
{
    const int width = weston.options().width;
    const int leftGap = window.client.x;
    const int rightGap = width - (window.client.x + window.client.width);
    weston.MovePointer(leftGap > rightGap ? 0 : width - 1, weston.options().height - 1);
}

class UnderWeston : public testing::TestWithParam<ScaleCase> {};

// The square client is as tall as the output leaves below libdecor's title
// bar, so that the window with its frame fits; keys step the curve as on any
// other display, and Escape ends the program.
TEST_P(UnderWeston, LibdecorFramesTheExactClientArea)
{
    SKIP_WITHOUT_WESTON();
    WestonOptions options;
    options.scale = GetParam().scale;
    const int scale = options.scale;
    Weston weston(options);
    ASSERT_TRUE(weston.running()) << weston.problem();
    const auto program = StartProgram(weston.ClientEnvironment());

    const int side = (options.height - kTitleBar) * scale;  // device pixels
    model::Settings settings = model::Initial();
    const std::string title = model::TitleUtf8(settings, side, side);
    const WestonWindow window = WaitForTitle(weston, title);
    ASSERT_TRUE(window.found) << "no window titled " << title << " in\n" << weston.SceneGraph();
    EXPECT_EQ(window.client.width * scale, side);
    EXPECT_EQ(window.client.height * scale, side);
    ASSERT_TRUE(window.hasTitleBar) << weston.SceneGraph();
    EXPECT_EQ(window.titleBar.height, kTitleBar);
    EXPECT_EQ(window.titleBar.height + window.client.height, options.height);
    EXPECT_LE(window.client.width, options.width);
    MovePointerAway(weston, window);
    EXPECT_TRUE(ShowsFrameAndCurve(weston, settings));

    const struct {
        KeySym symbol;
        unsigned virtualKey;
    } presses[] = {{XK_Right, model::kKeyRight}, {XK_d, 'D'}};
    for (const auto& press : presses) {
        weston.TapKey(press.symbol);
        model::PressKey(settings, press.virtualKey);
        ASSERT_TRUE(WaitForTitle(weston, model::TitleUtf8(settings, side, side)).found)
            << "after " << XKeysymToString(press.symbol);
    }
    EXPECT_TRUE(ShowsFrameAndCurve(weston, settings));
    weston.TapKey(XK_Escape);
    EXPECT_TRUE(x11test::EndedCleanly(*program));
}

INSTANTIATE_TEST_SUITE_P(Scales, UnderWeston, testing::Values(ScaleCase{1}, ScaleCase{2}),
                         ScaleCaseName);

TEST(Weston, TheFramesCloseButtonEndsTheProgram)
{
    SKIP_WITHOUT_WESTON();
    Weston weston;
    ASSERT_TRUE(weston.running()) << weston.problem();
    const auto program = StartProgram(weston.ClientEnvironment());
    WestonWindow window;
    ASSERT_TRUE(x11test::WaitUntil([&] {
        window = FindWindow(weston);
        return window.hasTitleBar;
    })) << weston.SceneGraph();
    const Area& bar = window.titleBar;
    weston.Click(bar.x + bar.width - kTitleBar / 2, bar.y + kTitleBar / 2);
    EXPECT_TRUE(x11test::EndedCleanly(*program));
}

// Where libdecor has no plugin to draw a frame, none is drawn and no room is
// kept for one: the square client fills the output's height, drawn exactly.
TEST(Weston, WithoutALibdecorPluginNoTitleBarIsKept)
{
    SKIP_WITHOUT_WESTON();
    Weston weston;
    ASSERT_TRUE(weston.running()) << weston.problem();
    const std::string plugins = MakeRuntimeDirectory("wyreno-no-plugins");
    ASSERT_FALSE(plugins.empty());
    const auto program = StartProgram(weston.ClientEnvironment(), {"LIBDECOR_PLUGIN_DIR=" + plugins});
    const int side = weston.options().height;
    const model::Settings settings = model::Initial();
    const std::string title = model::TitleUtf8(settings, side, side);
    WestonWindow window;
    ASSERT_TRUE(x11test::WaitUntil([&] {
        window = FindWindow(weston);
        return window.found && window.title == title;
    })) << "no window titled " << title << " in\n" << weston.SceneGraph();
    EXPECT_FALSE(window.hasTitleBar);
    EXPECT_EQ(window.client.width, side);
    EXPECT_EQ(window.client.height, side);
    MovePointerAway(weston, window);
    std::string difference;
    EXPECT_TRUE(x11test::WaitUntil([&] {
        difference = x11test::CompareWithCurve(Crop(weston.Screen(), FindWindow(weston).client),
                                               settings);
        return difference.empty();
    })) << difference;
    weston.TapKey(XK_Escape);
    EXPECT_TRUE(x11test::EndedCleanly(*program));
    rmdir(plugins.c_str());
}

}  // namespace
}  // namespace waylandtest
