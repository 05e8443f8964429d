// The program under test on its own X server, and the checks the end-to-end
// tests make of it: the title and every pixel of the client area against what
// the curve engine computes, and a clean end without sanitizer reports.
// Google Test before Xlib: Xlib defines None and Bool as macros.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curve/settings.h"
#include "desktop.h"
#include "model.h"
#include "session.h"

namespace x11test {

constexpr int kWindowLeft = 80;
constexpr int kWindowTop = 0;
// The title at start on any client large enough to draw.
inline const std::string kInitialTitle = model::TitleUtf8(model::Initial(), 600, 600);

// The program these tests run: the plain or the sanitized build. Each test
// executable says which, with program_build.cpp (add_session_program).
const char* ProgramPath();
// The program with a record of the keys its display reports, where the
// executable runs one (its WYRENO_KEY_RECORD_PATH); nullptr elsewhere.
const char* KeyRecordingProgramPath();

// Settings for the sanitizers, should the program be built with them: leaks
// are looked for at exit, and any report ends the program with a non-zero code.
// Also from program_build.cpp, with the test executable's leak suppressions.
std::vector<std::string> SanitizerEnvironment();

// Fails when standard error holds a report of a sanitizer.
testing::AssertionResult HasNoSanitizerReport(const std::string& errors);

// Waits for the program's end; succeeds when it exited with code 0 and wrote
// nothing to standard error, which is where the sanitizers report.
testing::AssertionResult EndedCleanly(Process& program);

// Xvfb, optionally a window manager, and the program running on it with its
// main window found. beforeProgram, when given, prepares the desktop (adds
// panels, takes colormap cells...) once the manager runs and before the
// program starts. When the test ends, the program must end cleanly too (see
// EndsCleanly).
struct Running {
    using Preparation = std::function<void(Display*)>;
    explicit Running(const ServerOptions& options = {}, Manager manager = Manager::kNone,
                     const Preparation& beforeProgram = {});
    // The same on a server that several runs share, one after the other.
    Running(const XServer& shared, Manager manager, const Preparation& beforeProgram = {});
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    Display* display() const { return server.display(); }

    // Ends the program with Escape unless it has ended already; succeeds when
    // it exited with code 0 and wrote nothing to standard error, which is
    // where the sanitizers report.
    testing::AssertionResult EndsCleanly();

private:
    Running(std::unique_ptr<XServer> own, const XServer* shared, Manager manager,
            const Preparation& beforeProgram);

public:
    std::unique_ptr<XServer> ownServer;  // null on a shared server
    const XServer& server;
    WindowManager manager;
    bool prepared;
    // Mutable: a wait on a run that looks at its window also asks whether
    // the program has ended meanwhile.
    mutable Process program;
    Window window;
};

// The ends of the program's paints, seen from its title, which it sets after
// each: once a paint has ended after an action, the window shows all that the
// program made of the action.
class PaintWatch {
public:
    explicit PaintWatch(const Running& run);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Forgets the paints that have ended so far.
    void Restart();
    // Whether a paint has ended since the last Restart.
    bool Ended();

private:
    Display* display_;
    Window window_;
    Atom names_[2];
    bool set_[2] = {false, false};
};

// A curve colour (0x00BBGGRR) as pictures hold it (0xRRGGBB).
std::uint32_t RgbOf(curve::Color color);

// The UTF-8 title the program should show for these settings and client size.
std::string ExpectedTitle(const curve::CurveSettings& settings, int width, int height);

// Waits until both title properties hold the expected text.
testing::AssertionResult ShowsTitle(const Running& run, const std::string& expected);

// The window's _NET_WM_NAME as the xprop tool prints it (UTF-8), or a
// message in brackets when xprop fails.
std::string TitleFromXprop(const Running& run);

// The differences between a picture and the curve the engine traces for its
// size: pen-coloured pixels exactly at the traced points, black elsewhere.
// Empty when there are none.
std::string CompareWithCurve(const Picture& picture, const curve::CurveSettings& settings);

// Waits until the client area shows exactly the engine's curve. A paint may be
// under way when a picture is taken, so a mismatch is looked at again.
testing::AssertionResult ShowsCurve(const Running& run, const curve::CurveSettings& settings);

// Title first (it is set after the curve is drawn), then the pixels.
void ExpectShows(const Running& run, const curve::CurveSettings& settings);

// The same after one action that paints at most once (a key): waits for the
// title and pixels, but fails at once when a paint has ended since the
// action and they differ, or when the program has ended.
void ExpectShowsAfter(const Running& run, const curve::CurveSettings& settings,
                      PaintWatch& paints);

}  // namespace x11test
