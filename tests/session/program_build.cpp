// Which build of the program a test executable runs, and how its sanitizers
// are set: compiled into each test executable (add_session_program), with
// WYRENO_PATH naming the plain or the sanitized build and, where the
// executable has them, WYRENO_LSAN_SUPPRESSIONS naming its leak suppressions.
#include <string>
#include <vector>

#include "program.h"

namespace x11test {

const char* ProgramPath()
{
    return WYRENO_PATH;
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
