// End-to-end tests of the native program as a Wayland client, under a
// private headless sway: the window sway shows (a native xdg toplevel, its
// title), every device pixel of it at scale 1 and 2 and after a live scale
// change, keys from a virtual keyboard with a real keymap, held keys, closing,
// Escape and a compositor that dies; and the choice between Wayland and X11.
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <algorithm>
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

// sway's criteria for the program's window, before a command for it.
std::string ProgramWindow()
{
    return std::string("'[app_id=\"") + kAppId + "\"]' ";
}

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

    // Waits until sway shows the window with this title; found only when it does.
    SwayWindow WaitForTitle(const std::string& title) const
    {
        SwayWindow window;
        const bool shown = x11test::WaitUntil([&] {
            window = FindWindow(sway);
            return window.found && window.title == title;
        });
        window.found = shown;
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

// A rectangle in sway's layout, in logical pixels.
struct Area {
    int x;
    int y;
    int width;
    int height;
};

// Waits until the part of the window inside the area (an output's) shows in
// device pixels at this scale exactly that part of the model's curve for the
// whole client area, the window's logical size at this scale.
testing::AssertionResult ShowsCurveWithin(const Session& session, int scale,
                                          const model::Settings& settings, const Area& area)
{
    std::string difference;
    const bool shown = x11test::WaitUntil([&] {
        const SwayWindow window = FindWindow(session.sway);
        const int left = std::max(window.x, area.x);
        const int top = std::max(window.y, area.y);
        const int right = std::min(window.x + window.width, area.x + area.width);
        const int bottom = std::min(window.y + window.height, area.y + area.height);
        if (right <= left || bottom <= top) {
            difference = "no part of the window in the area";
            return false;
        }
        const x11test::Picture picture = Grab(session.sway, left, top, right - left, bottom - top);
        model::ShownPicture part;
        part.left = (left - window.x) * scale;
        part.top = (top - window.y) * scale;
        part.width = (right - left) * scale;
        part.height = (bottom - top) * scale;
        if (picture.width != part.width || picture.height != part.height) {
            difference = "a picture of " + std::to_string(picture.width) + "x" +
                         std::to_string(picture.height) + " device pixels";
            return false;
        }
        for (const std::uint32_t rgb : picture.pixels) {
            part.colours.push_back(x11test::RgbOf(rgb));  // the same swap both ways
        }
        difference = model::PictureDifference(settings, window.width * scale,
                                              window.height * scale, part);
        return difference.empty();
    });
    return shown ? testing::AssertionSuccess() : testing::AssertionFailure() << difference;
}

// The program's record of the keys it was given (WINLITE_KEY_RECORD): each
// press, repeat and release with its virtual-key code, in order.
struct RecordedKey {
    std::string what;
    unsigned key;
};

std::vector<RecordedKey> ReadRecord(const std::string& path)
{
    std::vector<RecordedKey> keys;
    std::ifstream file(path);
    RecordedKey key;
    while (file >> key.what >> key.key) {
        keys.push_back(key);
    }
    return keys;
}

int CountOf(const std::vector<RecordedKey>& keys, const std::string& what, unsigned key)
{
    return static_cast<int>(std::count_if(keys.begin(), keys.end(), [&](const RecordedKey& entry) {
        return entry.what == what && entry.key == key;
    }));
}

// Held keys: sway repeats them after this delay at this rate, on an output
// whose height is the side of the program's square client area.
constexpr int kRepeatDelay = 200;  // milliseconds
constexpr int kRepeatRate = 20;    // per second
constexpr int kRecordingSide = 480;

// The key-recording program under that sway, writing its record to the file
// at record, which is emptied first.
Session KeyRecordingSession(const std::string& record)
{
    SwayOptions options;
    options.width = 640;
    options.height = kRecordingSide;
    options.repeatDelay = kRepeatDelay;
    options.repeatRate = kRepeatRate;
    unlink(record.c_str());
    // The program with a record of the keys its display reports
    // (key_record.cpp): where WINLITE_KEY_RECORD names a file, a line
    // "press", "repeat" or "release" and the virtual-key code for each.
    return Session(options, {"WINLITE_KEY_RECORD=" + record}, x11test::KeyRecordingProgramPath());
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

// sway resizes the floating window: the program takes the new size and
// draws the curve for it in device pixels.
TEST_P(AtScale, ACompositorResizeIsDrawnAtTheNewSize)
{
    SKIP_WITHOUT_SWAY();
    const int scale = GetParam().scale;
    SwayOptions options;
    options.width = 1280;
    options.height = 960;
    options.scale = scale;
    Session session(options);
    START_SESSION(session);
    const model::Settings settings = model::Initial();
    ASSERT_TRUE(session.WaitForTitle(Title(settings, options.height, options.height)).found);
    constexpr int kWidth = 400;  // logical pixels
    constexpr int kHeight = 300;
    session.sway.Message(ProgramWindow() + "resize set " + std::to_string(kWidth) + " " +
                         std::to_string(kHeight));
    const SwayWindow window = session.WaitForTitle(Title(settings, kWidth * scale, kHeight * scale));
    ASSERT_TRUE(window.found) << "no window titled "
                              << Title(settings, kWidth * scale, kHeight * scale);
    EXPECT_EQ(window.width, kWidth);
    EXPECT_EQ(window.height, kHeight);
    EXPECT_TRUE(ShowsCurve(session, scale, settings));
    EXPECT_TRUE(session.EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Scales, AtScale, testing::Values(ScaleCase{1}, ScaleCase{2}),
                         ScaleCaseName);

// Two outputs side by side, one at scale 1 and one at scale 2, the program
// starting on the first.
struct TwoOutputs {
    int firstScale;
    int secondScale;
};

class AcrossOutputs : public testing::TestWithParam<TwoOutputs> {};

// Moved to lie across both, the window is on both; it draws at the larger
// scale, whichever output it came from, and its part on that output is the
// model's curve pixel for pixel.
TEST_P(AcrossOutputs, AWindowOnTwoOutputsDrawsAtTheLargerScale)
{
    SKIP_WITHOUT_SWAY();
    const TwoOutputs outputs = GetParam();
    SwayOptions options;
    options.width = 800;
    options.height = 600;
    options.scale = outputs.firstScale;
    options.secondScale = outputs.secondScale;
    Session session(options);
    START_SESSION(session);
    const model::Settings settings = model::Initial();
    const int side = options.height;  // the first output's height in device pixels
    ASSERT_TRUE(session.WaitForTitle(Title(settings, side, side)).found)
        << "no window titled " << Title(settings, side, side);
    // Small enough to lie wholly within either output, so that neither makes
    // the window fit again when it comes onto it.
    constexpr int kSide = 200;  // logical pixels
    session.sway.Message(ProgramWindow() + "resize set " + std::to_string(kSide) + " " +
                         std::to_string(kSide));
    SwayWindow start;
    ASSERT_TRUE(x11test::WaitUntil([&] {
        start = FindWindow(session.sway);
        return start.found && start.width == kSide && start.height == kSide;
    })) << "the window is " << start.width << " x " << start.height;

    // Its middle on the outputs' common edge.
    const Area first = {0, 0, options.width / outputs.firstScale,
                        options.height / outputs.firstScale};
    const Area second = {first.width, 0, options.width / outputs.secondScale,
                         options.height / outputs.secondScale};
    session.sway.Message(ProgramWindow() + "move absolute position " +
                         std::to_string(first.width - start.width / 2) + " 0");
    constexpr int kLarger = 2;
    const SwayWindow across =
        session.WaitForTitle(Title(settings, start.width * kLarger, start.height * kLarger));
    ASSERT_TRUE(across.found) << "no window titled "
                              << Title(settings, start.width * kLarger, start.height * kLarger)
                              << "; the window is titled " << across.title;
    EXPECT_EQ(across.width, start.width);
    EXPECT_TRUE(ShowsCurveWithin(session, kLarger, settings,
                                 outputs.firstScale == kLarger ? first : second));
    EXPECT_TRUE(session.EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Outputs, AcrossOutputs,
                         testing::Values(TwoOutputs{2, 1}, TwoOutputs{1, 2}),
                         [](const testing::TestParamInfo<TwoOutputs>& info) {
                             return "FromScale" + std::to_string(info.param.firstScale) +
                                    "ToScale" + std::to_string(info.param.secondScale);
                         });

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
    const std::string record = RecordPath();
    Session session = KeyRecordingSession(record);
    START_SESSION(session);
    ASSERT_TRUE(
        session.WaitForTitle(Title(model::Initial(), kRecordingSide, kRecordingSide)).found);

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
    const auto most = (heldFor - kRepeatDelay) * kRepeatRate / 1000 + 1;
    EXPECT_GE(repeats, 3);
    EXPECT_LE(repeats, most);
    model::Settings settings = model::Initial();
    for (int i = 0; i < presses + repeats; ++i) {
        model::PressKey(settings, model::kKeyPageDown);
    }
    EXPECT_TRUE(session.WaitForTitle(Title(settings, kRecordingSide, kRecordingSide)).found)
        << repeats << " repeats recorded";
    EXPECT_TRUE(session.EndsCleanly());
    unlink(record.c_str());
}

// Page Down held, then Up pressed: Up takes over the repeat, and Page
// Down's release leaves Up repeating. Up is held until the program has
// recorded its repeats (waiting for them, not for a time).
TEST(Wayland, ReleasingAnEarlierKeyLeavesTheLastOneRepeating)
{
    SKIP_WITHOUT_SWAY();
    const std::string record = RecordPath();
    Session session = KeyRecordingSession(record);
    START_SESSION(session);
    ASSERT_TRUE(
        session.WaitForTitle(Title(model::Initial(), kRecordingSide, kRecordingSide)).found);

    constexpr int kRepeats = 3;
    ASSERT_TRUE(session.keyboard.Press(KEY_PAGEDOWN));
    ASSERT_TRUE(session.keyboard.Press(KEY_UP));
    ASSERT_TRUE(session.keyboard.Release(KEY_PAGEDOWN));
    const bool repeated = x11test::WaitUntil([&] {
        const std::vector<RecordedKey> keys = ReadRecord(record);
        return CountOf(keys, "release", model::kKeyPageDown) == 1 &&
               CountOf(keys, "repeat", model::kKeyUp) >= kRepeats;
    });
    ASSERT_TRUE(session.keyboard.Release(KEY_UP));
    EXPECT_TRUE(repeated) << "Up did not repeat " << kRepeats << " times after Page Down's release";
    ASSERT_TRUE(x11test::WaitUntil(
        [&] { return CountOf(ReadRecord(record), "release", model::kKeyUp) == 1; }));

    // Page Down repeats (if at all) only until Up is pressed; Up from then on.
    const std::vector<RecordedKey> keys = ReadRecord(record);
    model::Settings settings = model::Initial();
    bool upPressed = false;
    for (const RecordedKey& key : keys) {
        if (key.what == "repeat") {
            EXPECT_EQ(key.key, upPressed ? model::kKeyUp : model::kKeyPageDown);
        }
        upPressed = upPressed || (key.what == "press" && key.key == model::kKeyUp);
        if (key.what != "release") {
            model::PressKey(settings, key.key);
        }
    }
    EXPECT_TRUE(session.WaitForTitle(Title(settings, kRecordingSide, kRecordingSide)).found);
    EXPECT_TRUE(session.EndsCleanly());
    unlink(record.c_str());
}

// Page Down pressed, then the window loses the keyboard (sway shows another
// workspace), the key is released there, and the window is shown again: the
// program never heard the release, and the key must not go on repeating.
TEST(Wayland, LeavingTheWindowStopsTheRepeat)
{
    SKIP_WITHOUT_SWAY();
    const std::string record = RecordPath();
    Session session = KeyRecordingSession(record);
    START_SESSION(session);
    ASSERT_TRUE(
        session.WaitForTitle(Title(model::Initial(), kRecordingSide, kRecordingSide)).found);
    const std::string workspace = session.sway.Message("-t get_workspaces");
    ASSERT_NE(workspace.find("\"name\": \"1\""), std::string::npos) << workspace;

    ASSERT_TRUE(session.keyboard.Press(KEY_PAGEDOWN));
    ASSERT_TRUE(x11test::WaitUntil(
        [&] { return CountOf(ReadRecord(record), "press", model::kKeyPageDown) == 1; }));
    session.sway.Message("workspace 2");
    ASSERT_TRUE(session.keyboard.Release(KEY_PAGEDOWN));
    // Sway told the program of the leave when it switched, before the key's
    // release: what the program records from here on comes after the leave.
    const std::size_t beforeReturn = ReadRecord(record).size();
    session.sway.Message("workspace 1");
    // The window has the keyboard again; a stuck key would repeat 14 times
    // in this time at 20 a second.
    constexpr milliseconds kHeld(700);
    std::this_thread::sleep_for(kHeld);
    // A key after that time: once the program has it, all before it is recorded.
    ASSERT_TRUE(session.keyboard.Tap(KEY_A));
    ASSERT_TRUE(x11test::WaitUntil(
        [&] { return CountOf(ReadRecord(record), "release", 'A') == 1; }));
    const std::vector<RecordedKey> keys = ReadRecord(record);
    std::string after;
    for (std::size_t i = beforeReturn; i < keys.size(); ++i) {
        after += keys[i].what + " " + std::to_string(keys[i].key) + "; ";
    }
    EXPECT_EQ(after, "press 65; release 65; ");
    EXPECT_EQ(CountOf(keys, "release", model::kKeyPageDown), 0) << "the release went elsewhere";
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
    session.sway.Message(ProgramWindow() + "kill");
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
