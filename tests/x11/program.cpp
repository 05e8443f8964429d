/*
 * Starts the program under test on an X server and checks what its window shows. A Running owns or
 * borrows the server, starts the chosen window manager, runs an optional preparation on the test's
 * own connection, then launches the program with sanitizer settings and finds its window. Its
 * destructor asks the program to quit and expects it to exit cleanly. Title checks compare both
 * name properties with the model's title for the client's size, and curve checks compare a picture
 * of the window, pixel by pixel, with the model's lit pixels, polling until they match or time
 * runs out.
 */
#include "program.h"

#include <X11/keysym.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "model.h"

namespace x11test {

const char* ProgramPath()
{
    // The path comes from a macro that the build defines.
    return WYRENO_PATH;
}

std::vector<std::string> SanitizerEnvironment()
{
    // halt_on_error makes the program stop at its first report, so the report lands in its error
    // output, where EndsCleanly and HasNoSanitizerReport look for it.
    std::vector<std::string> settings = {
        "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
    };
#ifdef WYRENO_LSAN_SUPPRESSIONS
    // Suppressions are added only when the build names a file for them.
    settings.emplace_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") +
                          WYRENO_LSAN_SUPPRESSIONS);
#endif
    return settings;
}

testing::AssertionResult HasNoSanitizerReport(const std::string& errors)
{
    // Either mark in the error output counts as a report, and the whole output goes into the
    // failure message.
    for (const char* mark : {"Sanitizer", "runtime error:"}) {
        if (errors.find(mark) != std::string::npos) {
            return testing::AssertionFailure() << "a sanitizer reported:\n" << errors;
        }
    }
    return testing::AssertionSuccess();
}

// ---- Running ------------------------------------------------------------------

namespace {

// Returns true only so the call can initialize a member of Running, which puts the preparation
// inside the constructor's initializers; XSync makes sure its requests have reached the server
// when it returns.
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

Running::Running(std::unique_ptr<XServer> own, const XServer* shared, Manager manager,
                 const Preparation& beforeProgram)
    : ownServer(std::move(own)), server(ownServer ? *ownServer : *shared), manager(server, manager),
      prepared(Prepare(server, beforeProgram)),
      program({ProgramPath()}, server.name(), true, SanitizerEnvironment()),
      window(FindProgramWindow(server.display()))
{
    // Without a window, none of the checks could run, so construction fails.
    if (window == None) {
        throw std::runtime_error("the program's window did not appear");
    }
}

Running::~Running()
{
    EXPECT_TRUE(EndsCleanly());
}

testing::AssertionResult Running::EndsCleanly()
{
    // Escape is sent only to a program still running; the exit code and error output are then read
    // either way.
    if (!program.HasEnded()) {
        SendKey(display(), window, XK_Escape, 0);
    }
    const int code = program.WaitForExit();
    const std::string errors = program.errorOutput();
    // Any error output fails, even with exit code 0.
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
    // Both _NET_WM_NAME and WM_NAME must equal the expected title at the same time; the last
    // values read go into the failure message.
    const bool shown = WaitUntil([&] {
        netName = ReadProperty(run.display(), run.window, "_NET_WM_NAME");
        name = ReadProperty(run.display(), run.window, "WM_NAME");
        return netName == expected && name == expected;
    });
    if (shown) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "title \"" << netName << "\" / WM_NAME \"" << name
                                       << "\", expected \"" << expected << "\"";
}

std::string TitleFromXprop(const Running& run)
{
    char command[256];
    // The title is read through xprop, an outside client, in a UTF-8 locale, so xprop prints the
    // text rather than escaping it.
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
    // A failed xprop, or output without the quoted text, is returned in brackets so it shows up in
    // the failed comparison. For `_NET_WM_NAME = "abc"`, open points at '=', the text starts at
    // open + 3, and close is the final quote.
    if (status != 0 || open == std::string::npos || close <= open + 2) {
        return "[xprop: " + output + "]";
    }
    return output.substr(open + 3, close - open - 3);
}

std::uint32_t RgbOf(curve::Color color)
{
    // Swaps the lowest and third bytes and keeps the middle one, so 0x112233 becomes 0x332211.
    return ((color & 0xFFU) << 16) | (color & 0xFF00U) | ((color >> 16) & 0xFFU);
}

std::string CompareWithCurve(const Picture& picture, const curve::CurveSettings& settings)
{
    if (picture.pixels.empty()) {
        return "no picture of the window";
    }
    const auto width = static_cast<std::size_t>(picture.width);
    // lit and the picture are read with the same index, row by row; a pixel is the pen colour
    // where lit is nonzero and 0 elsewhere.
    const std::vector<std::uint8_t> lit = model::LitPixels(settings, picture.width, picture.height);
    std::vector<std::uint32_t> expected(picture.pixels.size(), 0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i] = lit[i] != 0 ? RgbOf(settings.penColor) : 0;
    }
    std::ostringstream report;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (picture.pixels[i] != expected[i]) {
            // All wrong pixels are counted, but only the first five are described. Index 250 in a
            // picture 100 wide reports as (50,2).
            if (++wrong <= 5) {
                report << std::hex << " (" << std::dec << i % width << "," << i / width
                       << "): 0x" << std::hex << picture.pixels[i] << " not 0x" << expected[i];
            }
        }
    }
    // An empty string means a match, which ShowsCurve's wait depends on.
    if (wrong == 0) {
        return "";
    }
    std::ostringstream summary;
    summary << wrong << " wrong pixels in " << picture.width << "x" << picture.height << ":"
            << report.str();
    return summary.str();
}

testing::AssertionResult ShowsCurve(const Running& run, const curve::CurveSettings& settings)
{
    std::string difference;
    // A new picture is taken on each try, because the window may still be drawing or resizing.
    const bool shown = WaitUntil([&] {
        difference = CompareWithCurve(TakePicture(run.display(), run.window), settings);
        return difference.empty();
    });
    return shown ? testing::AssertionSuccess() : testing::AssertionFailure() << difference;
}

void ExpectShows(const Running& run, const curve::CurveSettings& settings)
{
    // The title is expected for the client's current size, as GeometryOf reports it.
    const Geometry client = GeometryOf(run.display(), run.window);
    EXPECT_TRUE(ShowsTitle(run, ExpectedTitle(settings, client.width, client.height)));
    EXPECT_TRUE(ShowsCurve(run, settings));
}

}  // namespace x11test
