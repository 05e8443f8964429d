// Watching and driving a running copy of the program from another process:
// starting it, finding its window, sending keys, and reading back the title
// and the pixels that reached the screen.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "curve/settings.h"

namespace probe {

// Counts a check and prints it when it failed.
void Check(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));
int CheckCount();
int FailureCount();

// The full path of a file in the directory of this executable.
std::string SiblingPath(const char* fileName);

struct Watch;

// A started program; Finish() ends it if it still runs and releases it.
struct Program {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    std::unique_ptr<Watch> watch;  // only for StartWatched()

    Program();
    ~Program();
    Program(Program&&) noexcept;
    Program& operator=(Program&&) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
};

bool Start(const std::string& path, const char* arguments, Program& program);
// For StartWatched(): no show command in the program's STARTUPINFO
// (STARTF_USESHOWWINDOW unset), as when it is started from a shell.
constexpr int kNoShowCommand = -1;
// Starts the program as its debugger, so that every exception raised in the
// program's own code is seen. Wine ignores an exception that escapes a window
// procedure, so a faulting handler does not end the process and its exit
// code does not tell. A show command other than kNoShowCommand goes into the
// program's STARTUPINFO, as `start /min` or `start /max` put it there.
bool StartWatched(const std::string& path, Program& program, int showCommand = kNoShowCommand);
// For a watched program: checks that no exception was raised in its code.
void CheckNoExceptions(const Program& program, const char* when);
// Waits for the program's main window and its first paint (the title is set
// at the end of every paint). False when it does not appear.
bool WaitForPaintedWindow(Program& program);
// Waits until the program's main window has been shown, painted or not (a
// minimised window is not painted). False when it does not appear.
bool WaitForShownWindow(Program& program);
// Waits for the process to end; false when it still runs after ten seconds.
bool WaitForExit(const Program& program, DWORD& exitCode);
void Finish(Program& program);

// Returns once the window has handled everything sent to it so far and
// finished any paint that was pending: UpdateWindow sends WM_PAINT when the
// update region is not empty, and the round trip of WM_NULL waits for a
// paint that the program's own message loop had already begun.
void Settle(HWND window);
// One press of a key as the window receives it without TranslateMessage;
// the key's handler has run when this returns.
void PressKey(HWND window, WPARAM key);

// Waits until the window's thread has handled every message posted to it
// before the call, and has painted after them; false when that takes longer
// than the timeout. Settle() cannot tell this: a thread handles the messages
// sent to it before its posted ones.
bool WaitForPostedMessages(HWND window, DWORD timeoutMs);
// True while the program's process has not ended.
bool IsRunning(const Program& program);

// Replaces the title with a marker that only a paint overwrites, so that
// TitleIsMarker() tells afterwards whether the window was painted.
void MarkTitle(HWND window);
bool TitleIsMarker(HWND window);

// Checks the title: the ANSI bytes (Windows-1250 "Wy\xf8" "eno  -   "
// followed by the status) and the same title as Unicode text.
void CheckTitle(HWND window, const char* status, const char* when);

// Checks that the client area, as far as it is on the screen, shows exactly
// the curve that the engine traces for the client size, in the pen colour,
// on black.
// Waits up to five seconds (one after an earlier wrong picture) for the
// picture to reach the screen.
void CheckPicture(HWND window, const curve::CurveSettings& settings, const char* when);

// Moves the window's client area to the given size; returns the size it got.
SIZE ResizeClient(HWND window, int width, int height);

}  // namespace probe
