// The program under test as a client of one of the tests' private
// compositors: its start (its clean end is x11test::EndedCleanly), and the
// output scales the window tests run it at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program.h"

namespace waylandtest {

// Starts the program (or another build of it) with the compositor's client
// environment (and these settings beside it), standard error captured.
inline std::unique_ptr<x11test::Process> StartProgram(
    const std::vector<std::string>& clientEnvironment,
    const std::vector<std::string>& extraEnvironment = {},
    const char* program = x11test::ProgramPath())
{
    std::vector<std::string> environment = x11test::SanitizerEnvironment();
    // Full stacks for allocations in libraries built without frame pointers,
    // so that the suppressions can name libdecor's function.
    environment.emplace_back(
        "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:fast_unwind_on_malloc=0");
    environment.insert(environment.end(), clientEnvironment.begin(), clientEnvironment.end());
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return std::make_unique<x11test::Process>(std::vector<std::string>{program}, "", true,
                                              environment);
}

// An output scale for a test of the window; its cases are named "Scale<n>".
struct ScaleCase {
    int scale;
};

inline std::string ScaleCaseName(const testing::TestParamInfo<ScaleCase>& info)
{
    return "Scale" + std::to_string(info.param.scale);
}

}  // namespace waylandtest
