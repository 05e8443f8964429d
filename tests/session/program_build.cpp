// Which build of the program a test executable runs, and how its sanitizers
// are set: compiled into each test executable (add_session_program), with
// WYRENO_PATH naming the plain or the sanitized build and, where the
// executable has them, WYRENO_KEY_RECORD_PATH naming the build that records
// its keys and WYRENO_LSAN_SUPPRESSIONS naming its leak suppressions. The
// tests themselves are compiled once for both builds.
#include <string>
#include <vector>

#include "program.h"

namespace x11test {

const char* ProgramPath()
{
    return WYRENO_PATH;
}

const char* KeyRecordingProgramPath()
{
#ifdef WYRENO_KEY_RECORD_PATH
    return WYRENO_KEY_RECORD_PATH;
#else
    return nullptr;
#endif
}

std::vector<std::string> SanitizerEnvironment()
{
    std::vector<std::string> settings = {
        "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
    };
#ifdef WYRENO_LSAN_SUPPRESSIONS
    settings.emplace_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") +
                          WYRENO_LSAN_SUPPRESSIONS);
#endif
    return settings;
}

}  // namespace x11test
