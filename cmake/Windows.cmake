# The 32-bit Windows executable and the Windows-side test programs.
enable_language(RC)

# No exceptions anywhere; GUI subsystem for Windows 4.0.
set(WYRENO_WINDOWS_COMPILE_OPTIONS -fno-exceptions -fno-rtti)
# The test programs link the compiler's runtime statically (they import only
# system DLLs and msvcrt). CRT_fp8.o makes its start-up set the x87 precision
# control to 53 bits, as the program's own start-up does, so the extended
# registers round like doubles in both.
set(WYRENO_WINDOWS_LINK_OPTIONS
    -static -static-libgcc -static-libstdc++
    /usr/${MINGW_TRIPLE}/lib/CRT_fp8.o)
set(WYRENO_GUI_LINK_OPTIONS
    -s
    -Wl,--subsystem,windows:4.0
    -Wl,--major-os-version,4 -Wl,--minor-os-version,0)

# Wyreno.exe enters at its own start-up (shell/start.cpp) instead of the C
# runtime's and links no runtime of the compiler's, only the import libraries
# of the DLLs it calls: it imports exactly what the program uses. Nothing
# throws, so its code carries no unwind tables; it is optimised for size and
# laid out in four sections (Wyreno.ld), which keeps the file within 6 KB.
# It is still loaded at any address (its relocations stay) and its data is
# never executed.
set(WYRENO_PROGRAM_COMPILE_OPTIONS
    ${WYRENO_WINDOWS_COMPILE_OPTIONS} -Os -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-ident)
set(WYRENO_PROGRAM_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/Wyreno.ld)
set(WYRENO_PROGRAM_LINK_OPTIONS
    -nostdlib -Wl,--entry,_WinMainCRTStartup
    -Wl,-T,${WYRENO_PROGRAM_LINKER_SCRIPT}
    -Wl,--dynamicbase,--nxcompat)
set(WYRENO_PROGRAM_LIBRARIES msvcrt user32 gdi32 kernel32)

target_compile_options(curve PRIVATE ${WYRENO_PROGRAM_COMPILE_OPTIONS})

add_executable(Wyreno WIN32 ${SHELL_SOURCES} shell/start.cpp res/wyreno.rc)
set_source_files_properties(res/wyreno.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/wyreno.ico)
target_link_libraries(Wyreno PRIVATE curve ${WYRENO_PROGRAM_LIBRARIES})
target_compile_options(Wyreno PRIVATE ${WYRENO_PROGRAM_COMPILE_OPTIONS})
target_link_options(Wyreno PRIVATE ${WYRENO_PROGRAM_LINK_OPTIONS} ${WYRENO_GUI_LINK_OPTIONS})
set_target_properties(Wyreno PROPERTIES LINK_DEPENDS ${WYRENO_PROGRAM_LINKER_SCRIPT})

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine/WindowsTools.cmake)
  include(tests/wine/WindowsTools.cmake)
endif()

# Digest of traces for comparison with the native build.
add_executable(trace_digest tests/digest/trace_digest.cpp)
target_link_libraries(trace_digest PRIVATE curve)
target_compile_options(trace_digest PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(trace_digest PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})

# Latency driver: the shell's window procedure with timing around the paint.
add_executable(latency bench/latency.cpp bench/probed_wndproc.cpp)
target_link_libraries(latency PRIVATE curve)
target_include_directories(latency PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(latency PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(latency PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})
