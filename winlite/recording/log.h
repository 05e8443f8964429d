// The recording backend's own parts that its API entry points use: the call
// log and the injected failure of RegisterClassA.
#pragma once

#include <windows.h>

#include <cstddef>

#include "recording/recording.h"

namespace winlite::recording {

// Appends a call of this kind to the log and returns its place, so that what
// the call returns can be filled in after the core ran (which may log more
// calls meanwhile); a place that stands for nothing while logging is off.
std::size_t Log(CallKind kind);
// The logged call at that place; a scratch call while logging is off.
Call& LoggedAt(std::size_t place);
// Keeps the text with the call; nothing is copied while logging is off.
void LogText(std::size_t place, const char* text);

bool RegisterClassFails();
// Remembers the window created last, for MainWindow().
void CreatedWindow(HWND window);

}  // namespace winlite::recording
