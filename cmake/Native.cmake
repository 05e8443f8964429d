# Native build: the shell over winlite (the program's own Windows-API layer),
# and with WYRENO_TESTS the sanitized program, the tests and the benchmarks,
# and the Windows and WebAssembly builds that their tests run.

find_package(X11 REQUIRED)

add_subdirectory(winlite)

# The shell compiled against winlite's Windows header, with the icon that
# the Windows executable embeds built in as its resource.
add_executable(wyreno ${SHELL_SOURCES})
target_link_libraries(wyreno PRIVATE curve winlite_x11)
winlite_add_resources(wyreno ${WYRENO_RESOURCES})

# Testing is on before the first directory that registers a test (tools/).
if(WYRENO_TESTS)
  include(CTest)
endif()

# The icon as a PNG, and cmake --install and the DEB package.
add_subdirectory(tools)
include(cmake/Install.cmake)

# The Windows executable, cross-compiled into build/<preset>/windows so that
# one build and one ctest run cover both platforms.
include(ExternalProject)
option(WYRENO_WINDOWS_BUILD "Also cross-compile the Windows executable" ON)
if(WYRENO_WINDOWS_BUILD)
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

# The WebAssembly site, built with emscripten into build/<preset>/web when
# emscripten is installed, so that the same build and ctest run cover the
# browser too.
option(WYRENO_WEB_BUILD "Also build the WebAssembly site (needs emscripten)" ON)
set(WYRENO_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "emscripten's CMake toolchain file")
if(WYRENO_WEB_BUILD AND EXISTS ${WYRENO_EMSCRIPTEN_TOOLCHAIN})
  set(WYRENO_WEB_DIR ${CMAKE_BINARY_DIR}/web)
  ExternalProject_Add(web_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${WYRENO_WEB_DIR}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${WYRENO_EMSCRIPTEN_TOOLCHAIN}
      -DCMAKE_BUILD_TYPE=Release
      -DWYRENO_TESTS=${WYRENO_TESTS}
      -DWYRENO_FAST_TRACE=${WYRENO_FAST_TRACE}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
elseif(WYRENO_WEB_BUILD)
  message(STATUS "emscripten not found: the WebAssembly site and its tests are left out")
endif()

if(NOT WYRENO_TESTS)
  return()
endif()
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# The same program under the sanitizers, for the end-to-end tests on X.
include(cmake/Sanitize.cmake)
if(WYRENO_SANITIZE)
  wyreno_add_sanitized(wyreno_sanitized
    SOURCES ${SHELL_SOURCES_ABSOLUTE}
    COMPILED_IN curve winlite_x11 winlite_x11_text winlite_api winlite_core
    LINK X11::X11)
  winlite_add_resources(wyreno_sanitized ${WYRENO_RESOURCES})
endif()
