// The program under test as a client of one of the tests' private
// compositors: its start and its clean end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "program.h"

namespace waylandtest {

// Starts the program with the compositor's client environment (and these
// settings beside it), standard error captured.
inline std::unique_ptr<x11test::Process> StartProgram(
    const std::vector<std::string>& clientEnvironment,
    const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<std::string> environment = x11test::SanitizerEnvironment();
    // Full stacks for allocations in libraries built without frame pointers,
    // so that the suppressions can name libdecor's function.
    environment.emplace_back(
        "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:fast_unwind_on_malloc=0");
    environment.insert(environment.end(), clientEnvironment.begin(), clientEnvironment.end());
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return std::make_unique<x11test::Process>(std::vector<std::string>{x11test::ProgramPath()},
                                              "", true, environment);
}

// Waits for the program's end: code 0 and nothing on standard error, which
// is where the sanitizers report.
inline testing::AssertionResult EndsCleanly(x11test::Process& program)
{
    const int code = program.WaitForExit();
    const std::string errors = program.errorOutput();
    if (code == 0 && errors.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the program ended with code " << code
                                       << " and wrote:\n"
                                       << errors;
}

}  // namespace waylandtest
