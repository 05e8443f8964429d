// The program's own start-up, the executable's entry point in place of the C
// runtime's: the runtime's start-up would bring its allocator, stdio, locale
// and signal handling, which this program never uses, into the imports. It
// does only what WinMain and the curve need, then ends the process.
#include <windows.h>

#include <corecrt_startup.h>
#include <float.h>
#include <stdlib.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The command line without the program's name (quoted when it contains
// spaces) and the blanks after it.
char* ArgumentsAfterProgramName(char* commandLine)
{
    char* text = commandLine;
    if (*text == '"') {
        ++text;
        while (*text != '\0' && *text != '"') {
            ++text;
        }
        if (*text == '"') {
            ++text;
        }
    } else {
        while (*text != '\0' && !IsBlank(*text)) {
            ++text;
        }
    }
    while (IsBlank(*text)) {
        ++text;
    }
    return text;
}

}  // namespace

extern "C" void WinMainCRTStartup()
{
    // The x87 registers round like doubles, so the curve is traced in double
    // precision on every build.
    _controlfp(_PC_53, _MCW_PC);

    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    const int showCommand =
        (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    char* arguments = ArgumentsAfterProgramName(*__p__acmdln());
    exit(WinMain(instance, nullptr, arguments, showCommand));
}
