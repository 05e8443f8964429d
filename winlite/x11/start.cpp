// Start-up of the X11 backend: opens the display and runs WinMain with the
// arguments joined into one command line, as the platform passes them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "x11/backend.h"

namespace {

constexpr int kExitNoDisplay = 1;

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
    if (!winlite::x11::Open(argc, argv)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot open the X display \"%s\"\n",
                     argc > 0 ? argv[0] : "wyreno", display != nullptr ? display : "");
        return kExitNoDisplay;
    }
    std::string commandLine = CommandLineOf(argc, argv);
    const int result =
        WinMain(winlite::core::ProgramInstance(), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    winlite::x11::Close();
    return result;
}
