# Native build: the shell over winlite (the program's own Windows-API layer),
# the unit tests, the benchmarks, and the Windows build for the Wine tests.
# WYRENO_TESTS off builds only the Linux program (what scripts/run needs).
option(WYRENO_TESTS "Build the tests, the benchmarks and the sanitized program" ON)

find_package(X11 REQUIRED)

add_subdirectory(winlite)

# The shell compiled against winlite's Windows header.
add_executable(wyreno ${SHELL_SOURCES})
target_link_libraries(wyreno PRIVATE curve winlite_x11)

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

# The same program with AddressSanitizer and UndefinedBehaviorSanitizer for
# the end-to-end tests on X. The engine, the shell and the X11 backend are
# compiled into it directly, so that none of its own code runs unchecked.
option(WYRENO_SANITIZE "Also build and run the tests under ASan and UBSan" ON)
if(WYRENO_SANITIZE)
  set(WYRENO_SANITIZE_FLAGS
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  set(WYRENO_SANITIZED_SOURCES ${SHELL_SOURCES_ABSOLUTE})
  foreach(library curve winlite_x11 winlite_x11_text winlite_api winlite_core)
    get_target_property(library_dir ${library} SOURCE_DIR)
    get_target_property(library_sources ${library} SOURCES)
    list(TRANSFORM library_sources PREPEND ${library_dir}/)
    list(APPEND WYRENO_SANITIZED_SOURCES ${library_sources})
  endforeach()
  add_executable(wyreno_sanitized ${WYRENO_SANITIZED_SOURCES})
  target_include_directories(wyreno_sanitized PRIVATE
    ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/winlite)
  target_link_libraries(wyreno_sanitized PRIVATE winlite_headers X11::X11)
  # -g: sanitizer reports name files and lines.
  target_compile_options(wyreno_sanitized PRIVATE ${WYRENO_SANITIZE_FLAGS} -g)
  target_link_options(wyreno_sanitized PRIVATE ${WYRENO_SANITIZE_FLAGS})
endif()

add_subdirectory(tests)
add_subdirectory(bench)
