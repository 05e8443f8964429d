# Builds with AddressSanitizer and UndefinedBehaviorSanitizer: the same
# program or tests with every source of ours compiled in with the checks, so
# that none of our code runs unchecked.
option(WYRENO_SANITIZE "Also build and run the program and the unit tests under ASan and UBSan" ON)

set(WYRENO_SANITIZE_FLAGS
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# wyreno_add_sanitized(target
#   SOURCES source...        the executable's own sources
#   COMPILED_IN library...   libraries of ours whose sources are compiled in
#                            (an interface library's sources are compiled in
#                            by linking it)
#   LINK library...)         what it links as it is (GTest, X11, ...)
function(wyreno_add_sanitized target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;COMPILED_IN;LINK")
  set(sources ${arg_SOURCES})
  set(source_libraries)
  foreach(library ${arg_COMPILED_IN})
    get_target_property(library_type ${library} TYPE)
    if(library_type STREQUAL INTERFACE_LIBRARY)
      # Its sources come with it and are compiled as the target's own.
      list(APPEND source_libraries ${library})
      continue()
    endif()
    get_target_property(library_dir ${library} SOURCE_DIR)
    get_target_property(library_sources ${library} SOURCES)
    foreach(source ${library_sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${library_dir})
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_executable(${target} ${sources})
  foreach(library ${arg_COMPILED_IN})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  endforeach()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/winlite)
  target_link_libraries(${target} PRIVATE winlite_headers ${source_libraries} ${arg_LINK})
  # -O1, as the sanitizers advise: their checks keep what matters, and it
  # compiles three times faster than the release build's -O3 with the checks.
  # -g1: line tables, so that sanitizer reports name files and lines.
  target_compile_options(${target} PRIVATE ${WYRENO_SANITIZE_FLAGS} -O1 -g1)
  target_link_options(${target} PRIVATE ${WYRENO_SANITIZE_FLAGS})
endfunction()
