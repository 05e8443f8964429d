# What the WebAssembly programs (emscripten) share: the site's folder and
# the function that copies a file into it, and the options of every program
# on winlite's web display. The program and its page (shell/) make a static
# site in site/, which holds only what a visitor downloads, so that any
# static host can serve the folder as it is; with WYRENO_TESTS the test and
# benchmark programs, defined beside their sources, go to the pages in test/.

# emcc runs node when it links, and Debian's emscripten needs node modules
# from /usr/share/nodejs, which node does not search by itself.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

set(WYRENO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(WYRENO_TEST_PAGES_DIR ${CMAKE_BINARY_DIR}/test)

# Copies a file into the site whenever it changes.
function(wyreno_site_file target source destination)
  add_custom_command(OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${destination}
    DEPENDS ${source}
    COMMENT "Site file ${destination}")
  target_sources(${target} PRIVATE ${destination})
endfunction()

# A program on the web display: while GetMessageA waits for the browser's
# next event, ASYNCIFY suspends it: winlite_web_wait is the one import that
# sleeps, and every function on the stack above it is instrumented to unwind
# and rewind.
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

# The SIMD module's compile and link option: WebAssembly's 128-bit vectors,
# which the fast trace's vectors of doubles then use.
set(WYRENO_WEB_SIMD_OPTIONS -msimd128)
