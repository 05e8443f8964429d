# The WebAssembly build (emscripten): the shell over winlite's web display as
# a static site in the build directory (index.html, wyreno.js, wyreno.wasm,
# wyreno-wasm.js for opening it from disk, the icon, the web app's manifest
# and icons, and the service worker sw.js), which any static host can serve. With WYRENO_TESTS the test and benchmark programs, defined
# beside their sources, go to the pages in test/.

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

add_subdirectory(winlite)

# The program: the shell over winlite's web display. While GetMessageA waits
# for the browser's next event, ASYNCIFY suspends it: winlite_web_wait is the
# one import that sleeps, and every function on the stack above it is
# instrumented to unwind and rewind.
#
# ASYNCIFY_IGNORE_INDIRECT leaves calls through function pointers out of that
# analysis, which keeps the instrumentation out of the painting code (window
# procedures, display calls per batch) and halves the time from a key to the
# title. It is safe only while nothing on the waiting path calls through a
# function pointer, and one call does: the core's GetMessageA reaches the
# display's Wait through the Display interface. ASYNCIFY_ADD therefore names
# the waiting path from that call upward, as the optimizer leaves it: WinMain
# and the GetMessageA entry point each have a single caller and are inlined
# into main before the pass runs (a name that is no longer there would only
# draw a warning). A waiting path the list misses leaves the page stuck at its
# first wait, which every browser test notices at once.
set(WYRENO_WAITING_PATH "main,winlite::core::GetMessageA*")
set(WYRENO_ASYNCIFY_OPTIONS
  -sASYNCIFY
  -sASYNCIFY_IMPORTS=[winlite_web_wait]
  -sASYNCIFY_IGNORE_INDIRECT=1
  "-sASYNCIFY_ADD=[${WYRENO_WAITING_PATH}]"
  -sEXIT_RUNTIME=1)
# What every program on the web display links with: the page's size grows
# memory for the pixel buffer, and the program allocates so little (that
# buffer at each resize, a few queue blocks) that the small allocator serves.
set(WYRENO_WEB_DISPLAY_OPTIONS
  ${WYRENO_ASYNCIFY_OPTIONS}
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sMALLOC=emmalloc)
add_executable(wyreno ${SHELL_SOURCES})
target_link_libraries(wyreno PRIVATE curve winlite_web)
winlite_add_resources(wyreno ${WYRENO_RESOURCES})
# A factory (createWyreno) rather than one global instance: the page starts
# the program afresh in a new instance of the module when asked to.
target_link_options(wyreno PRIVATE ${WYRENO_WEB_DISPLAY_OPTIONS}
  -sMODULARIZE=1 -sEXPORT_NAME=createWyreno)
set_target_properties(wyreno PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WYRENO_SITE_DIR})
# The same program file as a script, which the page loads instead when it is
# opened from disk: a browser fetches nothing from file:// addresses.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET wyreno POST_BUILD
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/embed-wasm.py
          ${WYRENO_SITE_DIR}/wyreno.wasm ${WYRENO_SITE_DIR}/wyreno-wasm.js
  BYPRODUCTS ${WYRENO_SITE_DIR}/wyreno-wasm.js
  VERBATIM)

# The page, whose canvas is the window's client area, and the program's icon
# as its favicon until the program sets it from its icon resource.
add_custom_target(web_site ALL)
wyreno_site_file(web_site ${PROJECT_SOURCE_DIR}/res/wyreno.ico ${WYRENO_SITE_DIR}/wyreno.ico)

# The installable web app: its manifest, and its icons drawn from the
# program's icon.
wyreno_site_file(web_site ${PROJECT_SOURCE_DIR}/shell/web/manifest.webmanifest
                 ${WYRENO_SITE_DIR}/manifest.webmanifest)
set(WYRENO_WEB_ICONS icon-192.png icon-512.png icon-maskable.png apple-touch-icon.png)
list(TRANSFORM WYRENO_WEB_ICONS PREPEND ${WYRENO_SITE_DIR}/ OUTPUT_VARIABLE web_icon_files)
add_custom_command(OUTPUT ${web_icon_files}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_web_icons.py
          ${PROJECT_SOURCE_DIR}/res/wyreno.ico ${WYRENO_SITE_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_web_icons.py ${PROJECT_SOURCE_DIR}/res/wyreno.ico
  COMMENT "Drawing the web app's icons"
  VERBATIM)
target_sources(web_site PRIVATE ${web_icon_files})

# The page and the service worker, both named after the build: the worker
# keeps these files for offline use, the page asks for the program's files
# of its own build.
set(WYRENO_OFFLINE_FILES wyreno.js wyreno.wasm wyreno.ico manifest.webmanifest ${WYRENO_WEB_ICONS})
set(web_page_template ${PROJECT_SOURCE_DIR}/winlite/web/index.html)
set(web_worker_template ${PROJECT_SOURCE_DIR}/shell/web/sw.js)
add_custom_command(OUTPUT ${WYRENO_SITE_DIR}/index.html ${WYRENO_SITE_DIR}/sw.js
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/stamp_site.py ${WYRENO_SITE_DIR}
          ${web_page_template} ${web_worker_template} ${WYRENO_OFFLINE_FILES}
  DEPENDS wyreno ${PROJECT_SOURCE_DIR}/tools/stamp_site.py ${web_page_template}
          ${web_worker_template} ${web_icon_files} ${WYRENO_SITE_DIR}/wyreno.ico
          ${WYRENO_SITE_DIR}/manifest.webmanifest
  COMMENT "Naming the site's build in its page and service worker"
  VERBATIM)
target_sources(web_site PRIVATE ${WYRENO_SITE_DIR}/index.html ${WYRENO_SITE_DIR}/sw.js)
