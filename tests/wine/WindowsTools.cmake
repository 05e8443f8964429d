# Windows-side programs of the Wine tests, built next to Wyreno.exe:
# wine_driver.exe drives a running Wyreno.exe, shell_harness.exe runs the
# shell's WinMain under conditions that make it fail.
set(WINE_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

# The driver computes the expected pixels with the engine, so it is linked
# like Wyreno.exe (static runtime, 53-bit x87 precision) to round the same.
add_executable(wine_driver ${WINE_TEST_DIR}/driver.cpp ${WINE_TEST_DIR}/program_probe.cpp)
target_link_libraries(wine_driver PRIVATE curve)
target_compile_options(wine_driver PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(wine_driver PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})

add_executable(shell_harness ${WINE_TEST_DIR}/shell_harness.cpp ${SHELL_SOURCES})
target_link_libraries(shell_harness PRIVATE curve)
target_compile_options(shell_harness PRIVATE ${WYRENO_WINDOWS_COMPILE_OPTIONS})
target_link_options(shell_harness PRIVATE ${WYRENO_WINDOWS_LINK_OPTIONS})
