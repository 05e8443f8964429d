# What the 32-bit Windows programs share: Wyreno.exe (shell/) is built with
# wyreno_own_startup, the Windows-side test programs and the latency driver
# with wyreno_windows_tool; each is defined beside its sources.
enable_language(RC)

# Every Windows program beside Wyreno.exe in the build directory, where the
# Wine tests and scripts/bench find them, wherever it is defined.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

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

# A program built as Wyreno.exe: its own start-up (wyreno_startup, defined in
# shell/), the import libraries only.
function(wyreno_own_startup target)
  target_compile_options(${target} PRIVATE ${WYRENO_PROGRAM_COMPILE_OPTIONS})
  target_link_libraries(${target} PRIVATE wyreno_startup ${WYRENO_PROGRAM_LIBRARIES})
  target_link_options(${target} PRIVATE ${WYRENO_PROGRAM_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${WYRENO_PROGRAM_LINKER_SCRIPT})
endfunction()

# A Windows program of the tests or benchmarks: the compiler's runtime linked
# statically, whose start-up sets the same 53-bit x87 precision as the
# program's own, so that it rounds the same.
function(wyreno_windows_tool target)
  target_compile_options(${target} PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})
endfunction()
