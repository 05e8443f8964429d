# The WebAssembly build (emscripten): the shell over winlite's web display as
# a static site in the build directory (index.html, wyreno.js, wyreno.wasm and
# the icon), which any static host can serve, and the test pages in test/.
option(WYRENO_TESTS "Also build the pages that the browser tests open" ON)

# emcc runs node when it links, and Debian's emscripten needs node modules
# from /usr/share/nodejs, which node does not search by itself.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

set(WYRENO_SITE_DIR ${CMAKE_BINARY_DIR})
set(WYRENO_TEST_PAGES_DIR ${CMAKE_BINARY_DIR}/test)

# Copies a file into the site whenever it changes.
function(wyreno_site_file target source destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${destination}
    DEPENDS ${source}
    COMMENT "Site file ${destination}")
  target_sources(${target} PRIVATE ${destination})
endfunction()

# The page, whose canvas is the window's client area, and the program's icon
# as its favicon.
add_custom_target(web_site ALL)
wyreno_site_file(web_site ${PROJECT_SOURCE_DIR}/winlite/web/index.html ${WYRENO_SITE_DIR}/index.html)
wyreno_site_file(web_site ${PROJECT_SOURCE_DIR}/res/wyreno.ico ${WYRENO_SITE_DIR}/wyreno.ico)

if(NOT WYRENO_TESTS)
  return()
endif()

# The trace digest, run in the browser and compared with the native build's.
add_executable(trace_digest_web tests/digest/trace_digest.cpp)
target_link_libraries(trace_digest_web PRIVATE curve)
set_target_properties(trace_digest_web PROPERTIES
  OUTPUT_NAME trace_digest
  RUNTIME_OUTPUT_DIRECTORY ${WYRENO_TEST_PAGES_DIR})
target_link_options(trace_digest_web PRIVATE -sENVIRONMENT=web -sEXIT_RUNTIME=1)
wyreno_site_file(trace_digest_web ${PROJECT_SOURCE_DIR}/tests/web/digest.html
  ${WYRENO_TEST_PAGES_DIR}/digest.html)
