// Helpers shared by the tests of the window side over the recording backend.
#pragma once

#include <windows.h>

#include <string>

#include "recording/recording.h"
#include "shell/wndproc.h"

namespace recorded {

inline const std::string kTitlePrefix = "Wy\xf8" "eno  -   ";

// Starts a fresh recording, registers the class and creates the window as
// start-up does, without running the loop; the recorded calls start empty.
inline HWND OpenCurveWindow(int clientWidth = 600, int clientHeight = 600)
{
    winlite::recording::Reset(clientWidth, clientHeight);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CurveWndProc;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kCurveClassName;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, kCurveClassName, "", WS_OVERLAPPEDWINDOW, 80, 0, 700, 719,
                                  nullptr, nullptr, nullptr, nullptr);
    winlite::recording::ClearCalls();
    return window;
}

// The title set last in the recorded calls, or "" when none was set.
inline std::string LastTitle()
{
    std::string title;
    for (const winlite::recording::Call& call : winlite::recording::Calls()) {
        if (call.kind == winlite::recording::CallKind::SetWindowText) {
            title = call.text;
        }
    }
    return title;
}

inline int CountCalls(winlite::recording::CallKind kind)
{
    int count = 0;
    for (const winlite::recording::Call& call : winlite::recording::Calls()) {
        count += call.kind == kind ? 1 : 0;
    }
    return count;
}

}  // namespace recorded
