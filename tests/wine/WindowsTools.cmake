# Windows-side programs of the Wine tests, built next to Wyreno.exe:
# wine_driver.exe drives a running Wyreno.exe, shell_harness.exe runs the
# shell's WinMain under conditions that make it fail, startup_probe.exe
# reports what the program's start-up hands to WinMain.
set(WINE_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

# The driver computes the expected pixels with the engine, so its runtime's
# start-up sets the same 53-bit x87 precision as the program's own.
add_executable(wine_driver ${WINE_TEST_DIR}/driver.cpp ${WINE_TEST_DIR}/program_probe.cpp)
target_link_libraries(wine_driver PRIVATE curve)
target_compile_options(wine_driver PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(wine_driver PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})

add_executable(shell_harness ${WINE_TEST_DIR}/shell_harness.cpp ${SHELL_SOURCES})
target_link_libraries(shell_harness PRIVATE curve)
target_compile_options(shell_harness PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(shell_harness PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})

# The program's start-up with a WinMain that reports what it is handed,
# compiled and linked as Wyreno.exe; its own entry point spoils the x87
# precision before it runs the start-up.
add_executable(startup_probe WIN32 ${WINE_TEST_DIR}/startup_probe.cpp
                                   ${PROJECT_SOURCE_DIR}/shell/start.cpp)
target_compile_options(startup_probe PRIVATE ${WYRENO_PROGRAM_COMPILE_OPTIONS})
target_link_libraries(startup_probe PRIVATE ${WYRENO_PROGRAM_LIBRARIES})
target_link_options(startup_probe PRIVATE ${WYRENO_PROGRAM_LINK_OPTIONS}
                                          -Wl,--entry,_SpoiledPrecisionStart)
set_target_properties(startup_probe PROPERTIES LINK_DEPENDS ${WYRENO_PROGRAM_LINKER_SCRIPT})
