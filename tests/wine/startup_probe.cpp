// The program's own start-up (shell/start.cpp), linked as Wyreno.exe is, with
// a WinMain that reports what it was handed: one line on standard output,
//   instance module|other, previous none|set, precision P, show N, arguments [TEXT]
// then it returns kStartupProbeExit, which must become the exit code.
#include <windows.h>

#include <float.h>
#include <stdio.h>

#include "startup_probe.h"

extern "C" void WinMainCRTStartup();

// The probe's entry point: Windows and Wine start a process with 53-bit
// precision already, so it is set to 64 bits first, and the report shows
// that the start-up itself sets 53.
extern "C" void SpoiledPrecisionStart()
{
    _controlfp(_PC_64, _MCW_PC);
    WinMainCRTStartup();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand)
{
    char report[kStartupReportSize];
    const int length = _snprintf(
        report, sizeof report, "instance %s, previous %s, precision %#x, show %d, arguments [%s]\n",
        instance == GetModuleHandleA(nullptr) ? "module" : "other",
        previousInstance == nullptr ? "none" : "set", _controlfp(0, 0) & _MCW_PC, showCommand,
        commandLine);
    if (length < 0) {
        return kStartupProbeFailed;  // the report did not fit
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report, static_cast<DWORD>(length), &written,
              nullptr);
    return kStartupProbeExit;
}
