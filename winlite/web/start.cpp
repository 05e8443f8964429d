// Start-up of the web display: hands it to the core and runs WinMain.
#include <windows.h>

#include <cstdlib>

#include "core/core.h"
#include "core/display.h"
#include "web/display.h"

int main()
{
    static winlite::web::WebDisplay display;
    winlite::core::UseDisplay(&display);
    char commandLine[] = "";
    // exit() carries WinMain's result: once the program has slept waiting for
    // an event, main's own return value no longer reaches the page.
    std::exit(WinMain(winlite::core::ProgramInstance(), nullptr, commandLine, SW_SHOWDEFAULT));
}
