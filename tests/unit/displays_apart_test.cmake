# The build refuses a display that stands on another display: small projects
# with two displays, configured with the build's own cmake/Displays.cmake, must
# configure where the displays stay apart and fail, naming the fault, where
# one links the other (directly or through a library) or includes its headers.
#   cmake -DMODULE=cmake/Displays.cmake -DWORK=directory -P displays_apart_test.cmake

set(failures)

# One project: displays "first" and "second" with a support library beside
# them; second.cpp holds the include line, and links are what the case adds.
function(check_case name include links expected)
  set(source ${WORK}/${name})
  file(REMOVE_RECURSE ${source})
  file(WRITE ${source}/first/first.h "int First();\n")
  file(WRITE ${source}/first/first.cpp "#include \"first/first.h\"\nint First() { return 1; }\n")
  file(WRITE ${source}/support/support.cpp "int Support() { return 2; }\n")
  file(WRITE ${source}/second/second.cpp "${include}\nint Second() { return 3; }\n")
  file(WRITE ${source}/second/CMakeLists.txt
    "add_library(second STATIC second.cpp)\n"
    "target_include_directories(second PRIVATE \${PROJECT_SOURCE_DIR})\n"
    "${links}\n"
    "winlite_display(second)\n")
  file(WRITE ${source}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(displays LANGUAGES CXX)\n"
    "include(${MODULE})\n"
    "add_library(support STATIC support/support.cpp)\n"
    "add_library(first STATIC first/first.cpp)\n"
    "target_include_directories(first PRIVATE \${PROJECT_SOURCE_DIR})\n"
    "winlite_display(first \${PROJECT_SOURCE_DIR}/first)\n"
    "add_subdirectory(second)\n")
  # The compiler is taken as it is: only configuring matters here.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${source} -B ${source}/build -DCMAKE_CXX_COMPILER_FORCED=ON
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: refused, although the displays stay apart:\n${output}")
    endif()
  else()
    string(FIND "${output}" "${expected}" found)
    if(result EQUAL 0)
      list(APPEND failures "${name}: configured, although it should be refused")
    elseif(found EQUAL -1)
      list(APPEND failures "${name}: refused without saying \"${expected}\":\n${output}")
    endif()
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

check_case(apart "#include \"support/support.h\"" "target_link_libraries(second PUBLIC support)" "")
check_case(linked "" "target_link_libraries(second PUBLIC first)"
  "the display second links the display first")
check_case(linked_privately "" "target_link_libraries(second PRIVATE first)"
  "the display second links the display first")
check_case(linked_through_a_library ""
  "target_link_libraries(support PUBLIC first)\ntarget_link_libraries(second PUBLIC support)"
  "the display second links the display first")
check_case(includes_its_header "#include \"first/first.h\"" ""
  "second/second.cpp (display second) includes the display first's headers")
check_case(includes_with_angle_brackets "#  include <first/first.h>" ""
  "second/second.cpp (display second) includes the display first's headers")

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "${listed}")
endif()
