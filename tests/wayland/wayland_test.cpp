// End-to-end tests of the native program as a Wayland client, under a
// private headless sway: the window sway shows (a native xdg toplevel, its
// title), every device pixel of it at scale 1 and 2 and after a live scale
// change, keys from a virtual keyboard with a real keymap, held keys, closing,
// Escape and a compositor that dies; and the choice between Wayland and X11.
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "client.h"
#include "model.h"
#include "program.h"
#include "sway.h"

namespace waylandtest {
namespace {

using std::chrono::milliseconds;

#define SKIP_WITHOUT_SWAY()                                    \
    do {                                                       \
        const std::string missing = MissingTools();            \
        if (!missing.empty()) {                                \
            GTEST_SKIP() << missing;                           \
        }                                                      \
    } while (false)

std::string RecordPath()
{
    return "/tmp/wyreno-keys-" + std::to_string(getpid()) + ".txt";
}

// The program with a record of the keys its display reports (key_record.cpp):
// where WINLITE_KEY_RECORD names a file, a line "press", "repeat" or
// "release" and the virtual-key code for each.
constexpr const char* kKeyRecordingProgram = WYRENO_KEY_RECORD_PATH;

// sway, the test keyboard, and the program started on them.
struct Session {
    explicit Session(const SwayOptions& options = {},
                     const std::vector<std::string>& extraEnvironment = {},
                     const char* programPath = x11test::ProgramPath())
        : sway(options), keyboard(sway)
    {
        if (!sway.running() || !keyboard.ready()) {
            return;
        }
        program = StartProgram(sway.ClientEnvironment(), extraEnvironment, programPath);
    }

    bool Started() const { return program != nullptr; }

    // Waits until sway shows the window with this title.
    SwayWindow WaitForTitle(const std::string& title) const
    {
        SwayWindow window;
        x11test::WaitUntil([&] {
            window = FindWindow(sway);
            return window.found && window.title == title;
        });
        return window;
    }

    // Escape unless the program has ended; code 0 and nothing on standard error.
    testing::AssertionResult EndsCleanly()
    {
        if (!program->HasEnded()) {
            keyboard.Tap(KEY_ESC);
        }
        return x11test::EndedCleanly(*program);
    }

    Sway sway;
    Keyboard keyboard;
    std::unique_ptr<x11test::Process> program;
};

#define START_SESSION(session)                                            \
    do {                                                                  \
        ASSERT_TRUE((session).sway.running()) << (session).sway.problem(); \
        ASSERT_TRUE((session).keyboard.ready()) << "no test keyboard";    \
        ASSERT_TRUE((session).Started());                                 \
    } while (false)

std::string Title(const model::Settings& settings, int width, int height)
{
    return model::TitleUtf8(settings, width, height);
}

// Waits until the window's device pixels are exactly the model's curve at
// this scale; the window is looked up again for each picture, as sway may
// still move it.
testing::AssertionResult ShowsCurve(const Session& session, int scale,
                                    const model::Settings& settings)
{
    std::string difference;
    const bool shown = x11test::WaitUntil([&] {
        const SwayWindow window = FindWindow(session.sway);
        const x11test::Picture picture =
            Grab(session.sway, window.x, window.y, window.width, window.height);
        if (picture.width != window.width * scale || picture.height != window.height * scale) {
            difference = "a picture of " + std::to_string(picture.width) + "x" +
                         std::to_string(picture.height) + " device pixels";
            return false;
        }
        difference = x11test::CompareWithCurve(picture, settings);
        return difference.empty();
    });
    return shown ? testing::AssertionSuccess() : testing::AssertionFailure() << difference;
}

// ---- The window ---------------------------------------------------------------

class AtScale : public testing::TestWithParam<ScaleCase> {};

// A native client sized from the output in device pixels: the square client
// fills the output's height, drawn one client pixel per device pixel.
TEST_P(AtScale, DrawsTheCurveInDevicePixels)
{
    SKIP_WITHOUT_SWAY();
    const int scale = GetParam().scale;
    SwayOptions options;
    options.scale = scale;
    Session session(options);
    START_SESSION(session);
    const int side = options.height;  // device pixels; no frame, no panels
    const model::Settings settings = model::Initial();
    const SwayWindow window = session.WaitForTitle(Title(settings, side, side));
    ASSERT_TRUE(window.found) << "no window titled " << Title(settings, side, side);
    EXPECT_EQ(window.shell, "xdg_shell");
    EXPECT_EQ(window.width * scale, side);
    EXPECT_EQ(window.height * scale, side);
    EXPECT_TRUE(ShowsCurve(session, scale, settings));
    EXPECT_TRUE(session.EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Scales, AtScale, testing::Values(ScaleCase{1}, ScaleCase{2}),
                         ScaleCaseName);

TEST(Wayland, KeysStepTheCurveAndScanCodesComeFromTheKeymap)
{
    SKIP_WITHOUT_SWAY();
    SwayOptions options;
    options.width = 800;
    options.height = 600;
    Session session(options);
    START_SESSION(session);
    model::Settings settings = model::Initial();
    const int side = options.height;
    ASSERT_TRUE(session.WaitForTitle(Title(settings, side, side)).found);
    // Evdev codes with the virtual-key code the program should see.
    struct Press {
        unsigned evdev;
        unsigned virtualKey;
    };
    const Press presses[] = {
        {KEY_RIGHT, model::kKeyRight}, {KEY_UP, model::kKeyUp},     {KEY_HOME, model::kKeyHome},
        {KEY_PAGEDOWN, model::kKeyPageDown}, {KEY_S, 'S'},          {KEY_4, '4'},
        {KEY_KP4, model::kKeyLeft},  // Num Lock off: the keypad's Left
        {KEY_A, 'A'},                // unbound: nothing changes
    };
    for (const Press& press : presses) {
        ASSERT_TRUE(session.keyboard.Tap(press.evdev));
        model::PressKey(settings, press.virtualKey);
        ASSERT_TRUE(session.WaitForTitle(Title(settings, side, side)).found)
            << "after the key with evdev code " << press.evdev;
    }
    EXPECT_TRUE(ShowsCurve(session, 1, settings));
    EXPECT_TRUE(session.EndsCleanly());
}

// From scale 2 to 1, so that the window, whose logical size stays, still
// fits the output.
TEST(Wayland, ALiveScaleChangeRedrawsAtTheNewScale)
{
    SKIP_WITHOUT_SWAY();
    SwayOptions options;
    options.width = 1280;
    options.height = 960;
    options.scale = 2;
    Session session(options);
    START_SESSION(session);
    model::Settings settings = model::Initial();
    const SwayWindow before = session.WaitForTitle(Title(settings, 960, 960));
    ASSERT_TRUE(before.found);
    ASSERT_TRUE(ShowsCurve(session, 2, settings));
    session.sway.Message("output '*' scale 1");
    // The logical size stays; the client area halves in device pixels.
    const SwayWindow after = session.WaitForTitle(Title(settings, 480, 480));
    ASSERT_TRUE(after.found);
    EXPECT_EQ(after.width, before.width);
    EXPECT_TRUE(ShowsCurve(session, 1, settings));
    // And keys draw at the new scale.
    ASSERT_TRUE(session.keyboard.Tap(KEY_UP));
    model::PressKey(settings, model::kKeyUp);
    ASSERT_TRUE(session.WaitForTitle(Title(settings, 480, 480)).found);
    EXPECT_TRUE(ShowsCurve(session, 1, settings));
    EXPECT_TRUE(session.EndsCleanly());
}

// A held key repeats at sway's rate after its delay, each repeat one step,
// and stops with its release: the title has taken exactly the presses and
// repeats the display reports in its record.
TEST(Wayland, AHeldKeyRepeatsUntilReleased)
{
    SKIP_WITHOUT_SWAY();
    SwayOptions options;
    options.width = 640;
    options.height = 480;
    options.repeatDelay = 200;
    options.repeatRate = 20;
    const std::string record = RecordPath();
    unlink(record.c_str());
    Session session(options, {"WINLITE_KEY_RECORD=" + record}, kKeyRecordingProgram);
    START_SESSION(session);
    ASSERT_TRUE(session.WaitForTitle(Title(model::Initial(), 480, 480)).found);

    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.keyboard.Press(KEY_PAGEDOWN));
    std::this_thread::sleep_for(milliseconds(700));
    ASSERT_TRUE(session.keyboard.Release(KEY_PAGEDOWN));
    const auto held = std::chrono::steady_clock::now() - pressed;
    std::this_thread::sleep_for(milliseconds(300));  // no repeat after the release

    std::ifstream file(record);
    std::string what;
    unsigned key = 0;
    int presses = 0;
    int repeats = 0;
    int releases = 0;
    while (file >> what >> key) {
        EXPECT_EQ(key, model::kKeyPageDown);
        presses += what == "press" ? 1 : 0;
        repeats += what == "repeat" ? 1 : 0;
        releases += what == "release" ? 1 : 0;
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    // At most one a period of 50 ms after the delay of 200 ms while it was
    // held; at least a few, however busy the machine.
    const auto heldFor = std::chrono::duration_cast<milliseconds>(held).count();
    const auto most = (heldFor - options.repeatDelay) * options.repeatRate / 1000 + 1;
    EXPECT_GE(repeats, 3);
    EXPECT_LE(repeats, most);
    model::Settings settings = model::Initial();
    for (int i = 0; i < presses + repeats; ++i) {
        model::PressKey(settings, model::kKeyPageDown);
    }
    EXPECT_TRUE(session.WaitForTitle(Title(settings, 480, 480)).found)
        << repeats << " repeats recorded";
    EXPECT_TRUE(session.EndsCleanly());
    unlink(record.c_str());
}

// ---- Ending ---------------------------------------------------------------------

TEST(Wayland, ClosingTheWindowEndsTheProgram)
{
    SKIP_WITHOUT_SWAY();
    Session session;
    START_SESSION(session);
    ASSERT_TRUE(session.WaitForTitle(Title(model::Initial(), 1024, 1024)).found);
    session.sway.Message("'[app_id=\"wyreno\"]' kill");
    EXPECT_EQ(session.program->WaitForExit(), 0);
    EXPECT_EQ(session.program->errorOutput(), "");
}

TEST(Wayland, ALostCompositorEndsTheProgramWithASentence)
{
    SKIP_WITHOUT_SWAY();
    Session session;
    START_SESSION(session);
    ASSERT_TRUE(session.WaitForTitle(Title(model::Initial(), 1024, 1024)).found);
    session.sway.Kill();
    EXPECT_EQ(session.program->WaitForExit(), 1);
    const std::string errors = session.program->errorOutput();
    EXPECT_NE(errors.find("Wayland compositor"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
}

// ---- Choosing the display -------------------------------------------------------

// Where no display opens, one line names each one tried, begins with the
// program's name whatever path started it, and the exit code is 1.
TEST(Choice, WhenNoDisplayOpensOneLineNamesThemAll)
{
    const std::string link = "/tmp/wyreno-choice-" + std::to_string(getpid());
    ASSERT_EQ(symlink(x11test::ProgramPath(), link.c_str()), 0);
    struct Case {
        std::vector<std::string> environment;
        std::vector<std::string> named;  // what the line must name
    };
    const Case cases[] = {
        {{"WAYLAND_DISPLAY=wyreno-nowhere", "XDG_RUNTIME_DIR=/tmp"},
         {"the Wayland display \"wyreno-nowhere\"", "the X display \"\""}},
        {{"WAYLAND_DISPLAY=wyreno-nowhere", "XDG_RUNTIME_DIR=/tmp", "WYRENO_BACKEND=wayland"},
         {"the Wayland display \"wyreno-nowhere\""}},
        // Not a number, and a number that is no open file.
        {{"WAYLAND_SOCKET=wyreno", "WYRENO_BACKEND=wayland"}, {"WAYLAND_SOCKET=\"wyreno\""}},
        {{"WAYLAND_SOCKET=99", "WYRENO_BACKEND=wayland"}, {"WAYLAND_SOCKET=\"99\""}},
    };
    for (const std::string& path : {std::string(x11test::ProgramPath()), link}) {
        for (const Case& setting : cases) {
            SCOPED_TRACE(path + " with " + setting.environment.front());
            x11test::Process program({path}, "", true, setting.environment);
            EXPECT_EQ(program.WaitForExit(), 1);
            const std::string errors = program.errorOutput();
            EXPECT_EQ(errors.rfind("wyreno: cannot open ", 0), 0U) << errors;
            for (const std::string& name : setting.named) {
                EXPECT_NE(errors.find(name), std::string::npos) << errors;
            }
            EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
        }
    }
    unlink(link.c_str());
}

TEST(Choice, AnUnknownBackendIsRefused)
{
    x11test::Process program({x11test::ProgramPath()}, "", true, {"WYRENO_BACKEND=gdi"});
    EXPECT_EQ(program.WaitForExit(), 1);
    EXPECT_NE(program.errorOutput().find("WYRENO_BACKEND"), std::string::npos);
}

// Without WAYLAND_DISPLAY, with one that cannot be reached, or with
// WYRENO_BACKEND=x11 beside it, the program is an X client.
TEST(Choice, X11WithoutAWaylandDisplayOrWhenAsked)
{
    struct Case {
        const char* waylandDisplay;
        const char* backend;
    };
    for (const Case& setting :
         {Case{"", ""}, Case{"wyreno-nowhere", ""}, Case{"wyreno-nowhere", "x11"}}) {
        SCOPED_TRACE(setting.waylandDisplay);
        x11test::XServer server(x11test::ServerOptions{});
        x11test::Process program({x11test::ProgramPath()}, server.name(), true,
                                 {std::string("WAYLAND_DISPLAY=") + setting.waylandDisplay,
                                  std::string("WYRENO_BACKEND=") + setting.backend});
        const Window window = x11test::FindProgramWindow(server.display());
        EXPECT_NE(window, 0U);
        if (window != 0) {
            x11test::SendKey(server.display(), window, XK_Escape, 0);
        }
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

}  // namespace
}  // namespace waylandtest
