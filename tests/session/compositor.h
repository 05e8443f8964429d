// What the tests' private compositors (sway, weston) share: a runtime
// directory, looking for their sockets in it, and running the tools that
// talk to them.
#pragma once

#include <string>

namespace waylandtest {

// The program's app_id, its desktop entry's name, by which the compositors
// name its window.
constexpr const char* kAppId = "cz.wyreno.wyreno";

// Runs a shell command and returns its standard output.
std::string Capture(const std::string& command);

// Whether a program of this name is on PATH.
bool OnPath(const std::string& tool);

// The text as one word for the shell, in single quotes.
std::string Quoted(const std::string& text);

// A new private directory (mode 0700) under /tmp whose name starts with
// prefix, for XDG_RUNTIME_DIR; empty when it cannot be made.
std::string MakeRuntimeDirectory(const std::string& prefix);

// The first entry of the directory whose name starts with prefix and ends
// with suffix and is not a lock file, or empty.
std::string EntryOf(const std::string& directory, const std::string& prefix,
                    const std::string& suffix);

}  // namespace waylandtest
