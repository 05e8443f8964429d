// Start-up of the native program: chooses the display (Wayland where a
// compositor is named in WAYLAND_DISPLAY or WAYLAND_SOCKET, and X11 when
// that cannot be reached or none is named, or only what WYRENO_BACKEND
// says), opens it, hands it to the core and runs WinMain with the arguments
// joined into one command line, as the platform passes them.
// The displays only connect; which display the core uses is decided here.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/display.h"
#include "wayland/backend.h"
#include "x11/backend.h"

namespace {

constexpr int kExitNoDisplay = 1;
constexpr const char* kBackendVariable = "WYRENO_BACKEND";
// Every message begins with the program's name, whatever path started it.
constexpr const char* kProgramName = "wyreno";
// A connection to the compositor handed over by whoever started the program.
constexpr const char* kWaylandSocketVariable = "WAYLAND_SOCKET";

struct Backend {
    const char* name;         // as WYRENO_BACKEND names it
    const char* description;  // for the message when it cannot be reached
    const char* variable;     // the environment variable that names the display
    winlite::core::Display* (*open)(int argc, char** argv);
    void (*close)();
};

constexpr Backend kX11{"x11", "the X display", "DISPLAY", winlite::x11::Open, winlite::x11::Close};
constexpr Backend kWayland{"wayland", "the Wayland display", "WAYLAND_DISPLAY",
                           winlite::wayland::Open, winlite::wayland::Close};

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// What the display that could not be opened was, for the message: the
// display named by its variable, or the connection WAYLAND_SOCKET hands over.
std::string DescriptionOf(const Backend& backend)
{
    if (&backend == &kWayland && IsSet(kWaylandSocketVariable)) {
        return std::string("the Wayland connection WAYLAND_SOCKET=\"") +
               std::getenv(kWaylandSocketVariable) + "\"";
    }
    const char* display = std::getenv(backend.variable);
    return std::string(backend.description) + " \"" + (display != nullptr ? display : "") + "\"";
}

// The arguments after the program name, separated by spaces; an argument
// that is empty or holds a blank is put in double quotes.
std::string CommandLineOf(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        const char* argument = argv[i];
        const bool quote = argument[0] == '\0' || std::strpbrk(argument, " \t") != nullptr;
        if (quote) {
            line += '"';
        }
        line += argument;
        if (quote) {
            line += '"';
        }
    }
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    // Wayland where a compositor is named, X11 where it cannot be reached.
    const bool waylandNamed = IsSet("WAYLAND_DISPLAY") || IsSet(kWaylandSocketVariable);
    const Backend* first = waylandNamed ? &kWayland : &kX11;
    const Backend* second = waylandNamed ? &kX11 : nullptr;
    const char* chosen = std::getenv(kBackendVariable);
    if (chosen != nullptr && chosen[0] != '\0') {
        second = nullptr;
        if (std::strcmp(chosen, kX11.name) == 0) {
            first = &kX11;
        } else if (std::strcmp(chosen, kWayland.name) == 0) {
            first = &kWayland;
        } else {
            std::fprintf(stderr, "%s: %s is \"%s\"; it can be \"x11\" or \"wayland\"\n",
                         kProgramName, kBackendVariable, chosen);
            return kExitNoDisplay;
        }
    }
    // Named before opening: libwayland takes WAYLAND_SOCKET out of the environment.
    const std::string firstName = DescriptionOf(*first);
    const std::string secondName = second != nullptr ? DescriptionOf(*second) : "";
    const Backend* backend = first;
    winlite::core::Display* display = backend->open(argc, argv);
    if (display == nullptr && second != nullptr) {
        backend = second;
        display = backend->open(argc, argv);
    }
    if (display == nullptr) {
        if (second == nullptr) {
            std::fprintf(stderr, "%s: cannot open %s\n", kProgramName, firstName.c_str());
        } else {
            std::fprintf(stderr, "%s: cannot open %s, nor %s\n", kProgramName,
                         firstName.c_str(), secondName.c_str());
        }
        return kExitNoDisplay;
    }
    winlite::core::UseDisplay(display);
    std::string commandLine = CommandLineOf(argc, argv);
    const int result =
        WinMain(winlite::core::ProgramInstance(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    // The windows still open go with the display; the core forgets them first.
    winlite::core::Reset();
    winlite::core::UseDisplay(nullptr);
    backend->close();
    return result;
}
