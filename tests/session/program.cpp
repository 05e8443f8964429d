/*
 * Runs the program under test on an X server and checks it end to end. Running builds its parts in
 * member order: server, window manager, optional preparation, program, then its window. On
 * destruction it expects a clean end after Escape. The checks poll with WaitUntil, reading both
 * title properties and the client-area picture and comparing them with the model. They stop early
 * once the program has ended and then add its exit code and standard error. PaintWatch counts
 * PropertyNotify events on the two title atoms, so that ExpectShowsAfter can tell when a paint has
 * finished.
 */
#include "program.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "model.h"

namespace x11test {

testing::AssertionResult HasNoSanitizerReport(const std::string& errors)
{
    // Either mark anywhere in standard error fails the check, and the whole output goes into the
    // message.
    for (const char* mark : {"Sanitizer", "runtime error:"}) {
        if (errors.find(mark) != std::string::npos) {
            return testing::AssertionFailure() << "a sanitizer reported:\n" << errors;
        }
    }
    return testing::AssertionSuccess();
}

// ---- Running ------------------------------------------------------------------

namespace {

// For a failure message, once the program has ended.
std::string HowItEnded(const Running& run)
{
    // Every caller checks HasEnded first, so WaitForExit here does not block.
    return "the program ended with code " + std::to_string(run.program.WaitForExit()) +
           " (-1: by a signal) and wrote:\n" + run.program.errorOutput();
}

// Returns a bool only so that it can run in the member initializer list, between the window
// manager and the program. XSync makes the server handle every request of the preparation before
// the program starts.
bool Prepare(const XServer& server, const Running::Preparation& preparation)
{
    if (preparation) {
        preparation(server.display());
        XSync(server.display(), False);
    }
    return true;
}

}  // namespace

Running::Running(const ServerOptions& options, Manager manager, const Preparation& beforeProgram)
    : Running(std::make_unique<XServer>(options), nullptr, manager, beforeProgram)
{
}

Running::Running(const XServer& shared, Manager manager, const Preparation& beforeProgram)
    : Running(nullptr, &shared, manager, beforeProgram)
{
}

// Members initialize in declaration order: server is bound before the manager uses it, and
// prepared runs before program starts. On a shared server, own is null and server refers to
// *shared.
Running::Running(std::unique_ptr<XServer> own, const XServer* shared, Manager manager,
                 const Preparation& beforeProgram)
    : ownServer(std::move(own)), server(ownServer ? *ownServer : *shared), manager(server, manager),
      prepared(Prepare(server, beforeProgram)),
      program({ProgramPath()}, server.name(), true, SanitizerEnvironment()),
      window(FindProgramWindow(server.display(), [this] { return program.HasEnded(); }))
{
    // A throw here skips ~Running, so no EndsCleanly check is made for a window that never
    // appeared.
    if (window == None) {
        throw std::runtime_error(program.HasEnded() ? "before its window appeared, " + HowItEnded(*this)
                                                    : "the program's window did not appear");
    }
}

Running::~Running()
{
    EXPECT_TRUE(EndsCleanly());
}

testing::AssertionResult Running::EndsCleanly()
{
    // Escape goes only to a running program; one that has already ended is judged by its code and
    // output alone.
    if (!program.HasEnded()) {
        SendKey(display(), window, XK_Escape, 0);
    }
    return EndedCleanly(program);
}

testing::AssertionResult EndedCleanly(Process& program)
{
    const int code = program.WaitForExit();
    const std::string errors = program.errorOutput();
    // Both are needed: code 0 with any text on standard error still fails.
    if (code == 0 && errors.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the program ended with code " << code
                                       << " (-1: by a signal, or not at all) and wrote:\n"
                                       << errors;
}

// ---- What the window shows --------------------------------------------------

std::string ExpectedTitle(const curve::CurveSettings& settings, int width, int height)
{
    return model::TitleUtf8(settings, width, height);
}

testing::AssertionResult ShowsTitle(const Running& run, const std::string& expected)
{
    std::string netName;
    std::string name;
    bool shown = false;
    // The wait stops as soon as the program ends, so a crash is reported with its output rather
    // than after the timeout.
    WaitUntil([&] {
        netName = ReadProperty(run.display(), run.window, "_NET_WM_NAME");
        name = ReadProperty(run.display(), run.window, "WM_NAME");
        shown = netName == expected && name == expected;
        return shown || run.program.HasEnded();
    });
    if (shown) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "title \"" << netName << "\" / WM_NAME \"" << name << "\", expected \"" << expected
            << "\"";
    if (run.program.HasEnded()) {
        failure << "; " << HowItEnded(run);
    }
    return failure;
}

std::string TitleFromXprop(const Running& run)
{
    char command[256];
    std::snprintf(command, sizeof command,
                  "LC_ALL=C.UTF-8 xprop -display '%s' -id %lu -notype _NET_WM_NAME 2>&1",
                  run.server.name().c_str(), static_cast<unsigned long>(run.window));
    std::FILE* pipe = popen(command, "r");
    if (pipe == nullptr) {
        return "[xprop did not start]";
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    // The line reads: _NET_WM_NAME = "text"
    const std::size_t open = output.find("= \"");
    const std::size_t close = output.rfind('"');
    // For the output _NET_WM_NAME = "ab", open is 13 and the last quote is at 18, so the text is 2
    // characters from 16. Because rfind is used, quotes inside the title stay in it.
    if (status != 0 || open == std::string::npos || close <= open + 2) {
        return "[xprop: " + output + "]";
    }
    return output.substr(open + 3, close - open - 3);
}

std::uint32_t RgbOf(curve::Color color)
{
    // Swaps the lowest and third bytes, keeps the middle one and drops the top one: 0x00112233
    // becomes 0x332211. The swap is its own inverse, which CompareWithCurve relies on.
    return ((color & 0xFFU) << 16) | (color & 0xFF00U) | ((color >> 16) & 0xFFU);
}

std::string CompareWithCurve(const Picture& picture, const curve::CurveSettings& settings)
{
    // A picture that could not be taken counts as a difference, so waits keep trying.
    if (picture.pixels.empty()) {
        return "no picture of the window";
    }
    // The whole client area, its 0xRRGGBB pixels as the program's 0x00BBGGRR.
    model::ShownPicture shown;
    shown.width = picture.width;
    shown.height = picture.height;
    shown.colours.reserve(picture.pixels.size());
    for (const std::uint32_t rgb : picture.pixels) {
        shown.colours.push_back(RgbOf(rgb));  // the same swap both ways
    }
    return model::PictureDifference(settings, picture.width, picture.height, shown);
}

testing::AssertionResult ShowsCurve(const Running& run, const curve::CurveSettings& settings)
{
    std::string difference;
    WaitUntil([&] {
        // The last difference is kept for the failure message when the wait runs out.
        difference = CompareWithCurve(TakePicture(run.display(), run.window), settings);
        return difference.empty() || run.program.HasEnded();
    });
    if (difference.empty()) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure() << difference;
    if (run.program.HasEnded()) {
        failure << "; " << HowItEnded(run);
    }
    return failure;
}

void ExpectShows(const Running& run, const curve::CurveSettings& settings)
{
    // The expected title depends on the client size, so the size is read from the server first.
    const Geometry client = GeometryOf(run.display(), run.window);
    EXPECT_TRUE(ShowsTitle(run, ExpectedTitle(settings, client.width, client.height)));
    EXPECT_TRUE(ShowsCurve(run, settings));
}

// ---- The ends of paints -----------------------------------------------------

PaintWatch::PaintWatch(const Running& run)
    : display_(run.display()), window_(run.window),
      names_{XInternAtom(display_, "_NET_WM_NAME", False), XA_WM_NAME}
{
    // Replaces this display's input mask on the window; Restart then drops property changes
    // already queued.
    XSelectInput(display_, window_, PropertyChangeMask);
    Restart();
}

PaintWatch::~PaintWatch()
{
    // XSync brings in any PropertyNotify still on its way, and Ended drains them, so none stay
    // queued on the shared display.
    XSelectInput(display_, window_, NoEventMask);
    XSync(display_, False);
    Ended();
}

void PaintWatch::Restart()
{
    // Syncing first puts changes the server has already made into the queue, so they are forgotten
    // along with the rest.
    XSync(display_, False);
    Ended();
    set_[0] = false;
    set_[1] = false;
}

bool PaintWatch::Ended()
{
    XEvent event;
    // Takes only this window's PropertyNotify events and leaves other events queued. Flags stay
    // set until Restart.
    while (XCheckTypedWindowEvent(display_, window_, PropertyNotify, &event) != 0) {
        for (int i = 0; i < 2; ++i) {
            // set_[0] follows _NET_WM_NAME and set_[1] WM_NAME; a paint counts as ended only once
            // both have changed.
            set_[i] = set_[i] || event.xproperty.atom == names_[i];
        }
    }
    return set_[0] && set_[1];
}

void ExpectShowsAfter(const Running& run, const curve::CurveSettings& settings,
                      PaintWatch& paints)
{
    const Geometry client = GeometryOf(run.display(), run.window);
    const std::string expected = ExpectedTitle(settings, client.width, client.height);
    std::string netName;
    std::string name;
    std::string difference;
    bool painted = false;
    WaitUntil([&] {
        // First: what is looked at below is then no older than the paint.
        painted = paints.Ended();
        netName = ReadProperty(run.display(), run.window, "_NET_WM_NAME");
        name = ReadProperty(run.display(), run.window, "WM_NAME");
        difference = CompareWithCurve(TakePicture(run.display(), run.window), settings);
        const bool shown = netName == expected && name == expected && difference.empty();
        // Stops on a matching window, on a finished paint even when it does not match, or on an
        // ended program. painted then picks the wording of the failures.
        return shown || painted || run.program.HasEnded();
    });
    const char* when = painted ? "once the program had painted" : "after all the waiting";
    // Once the program has ended, the title and picture say nothing useful, so only its exit is
    // reported.
    if (run.program.HasEnded()) {
        ADD_FAILURE() << HowItEnded(run);
        return;
    }
    EXPECT_TRUE(netName == expected && name == expected)
        << "title " << when << " \"" << netName << "\" / WM_NAME \"" << name << "\", expected \""
        << expected << "\"";
    EXPECT_TRUE(difference.empty()) << "picture " << when << ": " << difference;
}

}  // namespace x11test
