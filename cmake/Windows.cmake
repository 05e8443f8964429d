# The 32-bit Windows executable; the Windows-side test programs and the
# latency driver are defined beside their sources with wyreno_windows_tool.
enable_language(RC)

# Every Windows program beside Wyreno.exe in the build directory, where the
# Wine tests and scripts/bench find them, wherever it is defined.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Runtime linked statically (the program imports only system DLLs and msvcrt),
# no exceptions, GUI subsystem for Windows 4.0.
set(WYRENO_WINDOWS_COMPILE_OPTIONS -fno-exceptions -fno-rtti)
# CRT_fp8.o makes the start-up set the x87 precision control to 53 bits,
# so the extended registers round like doubles.
set(WYRENO_WINDOWS_LINK_OPTIONS
    -static -static-libgcc -static-libstdc++
    /usr/${MINGW_TRIPLE}/lib/CRT_fp8.o)
set(WYRENO_GUI_LINK_OPTIONS
    -s
    -Wl,--subsystem,windows:4.0
    -Wl,--major-os-version,4 -Wl,--minor-os-version,0)

target_compile_options(curve PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})

add_executable(Wyreno WIN32 ${SHELL_SOURCES} res/wyreno.rc)
set_source_files_properties(res/wyreno.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/wyreno.ico)
target_link_libraries(Wyreno PRIVATE curve)
target_compile_options(Wyreno PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(Wyreno PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS} ${WYRENO_GUI_LINK_OPTIONS})

# A Windows program of the tests or benchmarks, compiled and linked like
# Wyreno.exe (static runtime, 53-bit x87 precision) so that it rounds the same.
function(wyreno_windows_tool target)
  target_compile_options(${target} PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})
endfunction()
