// The native program with a record of its keys, for the tests of key repeat:
// where WINLITE_KEY_RECORD names a file, each key a display reports to the
// core is appended to it as a line "press", "repeat" or "release" and the
// key's virtual-key code. The program is otherwise the one installed; the
// record is this file's alone, kept out of the displays.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/core.h"

namespace {

constexpr const char* kKeyRecordVariable = "WINLITE_KEY_RECORD";

int gRecord = -1;

void RecordKey(const winlite::core::KeyEvent& key, bool wasDown)
{
    const char* what = !key.pressed ? "release" : wasDown ? "repeat" : "press";
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%s %u\n", what, key.virtualKey);
    if (length > 0 && write(gRecord, line, static_cast<std::size_t>(length)) < 0) {
        // The test finds the line missing and says so.
    }
}

// Before main: the start-up and the display know nothing of the record.
const bool gWatching = [] {
    const char* path = std::getenv(kKeyRecordVariable);
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    gRecord = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (gRecord < 0) {
        return false;
    }
    winlite::core::WatchKeys(RecordKey);
    return true;
}();

}  // namespace
