# How every build of the engine and the program compiles, whatever the
# processor: C++20, warnings on, and no fused multiply-add outside the fast
# trace, so that every build rounds the same way.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
add_compile_options(-Wall -Wextra -ffp-contract=off)

# Off traces every point with the C library's sine and cosine (curve/).
option(WYRENO_FAST_TRACE "Trace with the vectorised sine and cosine where they are proven exact" ON)
