// The native program at fractional output scales under a private headless
// sway (which tells outputs' logical sizes through xdg-output and offers
// viewporter): the buffer the program attaches holds exactly the device
// pixels its window covers, at buffer scale 1 through a viewport of the
// window's logical size; its pixels are the model's; and while the output's
// scale changes under it, the window never stays larger than the output.
// Judged by the program's own buffers and requests: sway's software renderer
// resamples what it shows.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "buffers.h"
#include "client.h"
#include "model.h"
#include "program.h"
#include "sway.h"

namespace waylandtest {
namespace {

constexpr int kOutputSide = 1000;  // device pixels
constexpr int kForegroundNice = -10;

struct ScaledSession {
    // With the protocol log on the program's standard error, or not.
    explicit ScaledSession(double scale, bool logged = true)
        : sway(Options(scale)), keyboard(sway)
    {
        if (sway.running() && keyboard.ready()) {
            program = StartProgram(sway.ClientEnvironment(),
                                   {logged ? "WAYLAND_DEBUG=1" : "WAYLAND_DEBUG="});
        }
    }

    static SwayOptions Options(double scale)
    {
        SwayOptions options;
        options.width = kOutputSide;
        options.height = kOutputSide;
        options.scale = scale;
        return options;
    }

    Sway sway;
    Keyboard keyboard;
    std::unique_ptr<x11test::Process> program;
};

// What the program shows at an output scale, once it has settled there.
struct Shown {
    SwayWindow window;          // logical pixels, as sway has it
    SurfaceRequests requests;   // what the program asked of its surface
    std::string difference;     // why it is not yet right, empty when it is
};

// Waits until the program's last buffer holds the device pixels of the
// window sway shows at this scale, shown as the scale needs, its title and
// pixels the model's, and the whole window on the output.
Shown WaitForExactPicture(ScaledSession& session, double scale, const model::Settings& settings)
{
    Shown shown;
    x11test::WaitUntil([&] {
        // Read on each time, so that the log never fills the pipe.
        shown.requests = LastRequests(session.program->errorsSoFar());
        shown.window = FindWindow(session.sway);
        const SwayWindow& window = shown.window;
        const SurfaceRequests& requests = shown.requests;
        const int width = static_cast<int>(std::lround(window.width * scale));
        const int height = static_cast<int>(std::lround(window.height * scale));
        const bool fractional = std::floor(scale) != scale;
        std::ostringstream difference;
        if (!window.found) {
            difference << "no window";
        } else if (width > kOutputSide || height > kOutputSide) {
            difference << "a window of " << window.width << "x" << window.height
                       << " logical pixels, larger than the output";
        } else if (requests.bufferWidth != width || requests.bufferHeight != height) {
            difference << "a buffer of " << requests.bufferWidth << "x" << requests.bufferHeight
                       << " for " << width << "x" << height << " device pixels";
        } else if (fractional && (requests.bufferScale != 1 ||
                                  requests.viewWidth != window.width ||
                                  requests.viewHeight != window.height)) {
            difference << "buffer scale " << requests.bufferScale << " through a viewport of "
                       << requests.viewWidth << "x" << requests.viewHeight;
        } else if (!fractional && (requests.bufferScale != static_cast<int>(scale) ||
                                   requests.viewWidth != -1)) {
            difference << "buffer scale " << requests.bufferScale << " and a viewport of "
                       << requests.viewWidth << "x" << requests.viewHeight;
        } else if (window.title != model::TitleUtf8(settings, width, height)) {
            difference << "the title \"" << window.title << "\"";
        } else {
            std::string best = "no buffer of that size";
            for (const x11test::Picture& picture :
                 BuffersOf(session.program->pid(), width, height)) {
                best = x11test::CompareWithCurve(picture, settings);
                if (best.empty()) {
                    break;
                }
            }
            difference << best;
        }
        shown.difference = difference.str();
        return shown.difference.empty();
    });
    return shown;
}

// Waits until sway shows the window with the model's title at its device
// size at this scale, or the program has ended.
SwayWindow WaitForTitleOf(ScaledSession& session, double scale, const model::Settings& settings)
{
    SwayWindow window;
    const bool shown = x11test::WaitUntil([&] {
        window = FindWindow(session.sway);
        const int width = static_cast<int>(std::lround(window.width * scale));
        const int height = static_cast<int>(std::lround(window.height * scale));
        return (window.found && window.title == model::TitleUtf8(settings, width, height)) ||
               session.program->HasEnded();
    });
    window.found = window.found && shown && !session.program->HasEnded();
    return window;
}

#define START_SCALED_SESSION(session)                                     \
    do {                                                                  \
        const std::string missing = MissingTools();                       \
        if (!missing.empty()) {                                           \
            GTEST_SKIP() << missing;                                      \
        }                                                                 \
        ASSERT_TRUE((session).sway.running()) << (session).sway.problem(); \
        ASSERT_TRUE((session).keyboard.ready()) << "no test keyboard";    \
        ASSERT_TRUE((session).program != nullptr);                        \
    } while (false)

// Ends the program with Escape: code 0 (its standard error holds the log).
void ExpectCleanEnd(ScaledSession& session)
{
    session.keyboard.Tap(KEY_ESC);
    EXPECT_EQ(session.program->WaitForExit(), 0);
    EXPECT_TRUE(x11test::HasNoSanitizerReport(session.program->errorOutput()));
}

TEST(FractionalScale, TheBufferHoldsTheWindowsDevicePixels)
{
    ScaledSession session(1.5);
    START_SCALED_SESSION(session);
    model::Settings settings = model::Initial();
    Shown shown = WaitForExactPicture(session, 1.5, settings);
    ASSERT_EQ(shown.difference, "");
    // As large as the output allows in logical sizes that make whole device
    // pixels (even ones at 1.5).
    EXPECT_GT((shown.window.height + 2) * 1.5, kOutputSide);
    // Keys draw at that scale too.
    ASSERT_TRUE(session.keyboard.Tap(KEY_UP));
    model::PressKey(settings, model::kKeyUp);
    shown = WaitForExactPicture(session, 1.5, settings);
    EXPECT_EQ(shown.difference, "");
    ExpectCleanEnd(session);
}

// 1 -> 2 -> 1.5: at 2 the window (1000 logical pixels) would be twice the
// output and fits again; back at 1.5 it fits as it is and keeps its logical
// size, drawn exactly at the new scale.
TEST(FractionalScale, ALiveScaleChangeNeverLeavesTheWindowLargerThanItsOutput)
{
    ScaledSession session(1);
    START_SCALED_SESSION(session);
    const model::Settings settings = model::Initial();
    Shown shown = WaitForExactPicture(session, 1, settings);
    ASSERT_EQ(shown.difference, "");
    EXPECT_EQ(shown.window.height, kOutputSide);
    struct Step {
        double scale;
        int logicalSide;  // what the window then has
    };
    for (const Step step : {Step{2, kOutputSide / 2}, Step{1.5, kOutputSide / 2}}) {
        SCOPED_TRACE("scale " + std::to_string(step.scale));
        session.sway.Message("output '*' scale " + std::to_string(step.scale));
        shown = WaitForExactPicture(session, step.scale, settings);
        EXPECT_EQ(shown.difference, "");
        EXPECT_EQ(shown.window.width, step.logicalSide);
        EXPECT_EQ(shown.window.height, step.logicalSide);
    }
    ExpectCleanEnd(session);
}

// Keys as fast as a virtual keyboard sends them, while every key makes the
// program paint at a fractional scale: it reads the compositor all along, so
// the compositor never finds its connection full, and takes every key.
TEST(KeyFlood, FiveThousandKeysLeaveTheProgramConnectedWithEveryKeyApplied)
{
    constexpr double kScale = 1.5;
    ScaledSession session(kScale, false);
    START_SCALED_SESSION(session);
    model::Settings settings = model::Initial();
    const SwayWindow window = WaitForTitleOf(session, kScale, settings);
    ASSERT_TRUE(window.found);
    // sway drops a client whose socket stays full: on a machine shared with
    // many busy processes the program runs ahead of them, as the program in
    // front does on a desktop (where allowed).
    setpriority(PRIO_PROCESS, static_cast<id_t>(session.program->pid()), kForegroundNice);
    constexpr int kTaps = 5000;
    ASSERT_TRUE(session.keyboard.Flood(KEY_RIGHT, kTaps));
    for (int i = 0; i < kTaps; ++i) {
        model::PressKey(settings, model::kKeyRight);
    }
    const SwayWindow after = WaitForTitleOf(session, kScale, settings);
    EXPECT_FALSE(session.program->HasEnded()) << session.program->errorOutput();
    EXPECT_TRUE(after.found);
    ExpectCleanEnd(session);
    EXPECT_EQ(session.program->errorOutput(), "");
}

}  // namespace
}  // namespace waylandtest
