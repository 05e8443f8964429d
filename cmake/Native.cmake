# Native build: the shell over winlite (the program's own Windows-API layer),
# the unit tests, the benchmarks, and the Windows build for the Wine tests.
include(CTest)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(X11 REQUIRED)

add_subdirectory(winlite)

# The shell compiled against winlite's Windows header.
add_executable(wyreno ${SHELL_SOURCES})
target_link_libraries(wyreno PRIVATE curve winlite_x11)

add_subdirectory(tools)
add_subdirectory(tests)
add_subdirectory(bench)

# The Windows executable, cross-compiled into build/<preset>/windows so that
# one build and one ctest run cover both platforms.
option(WYRENO_WINDOWS_BUILD "Also cross-compile the Windows executable" ON)
if(WYRENO_WINDOWS_BUILD)
  include(ExternalProject)
  set(WYRENO_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
  ExternalProject_Add(windows_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${WYRENO_WINDOWS_DIR}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
      -DCMAKE_BUILD_TYPE=Release
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()
