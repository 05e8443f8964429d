# Keeps winlite's displays apart: each stands on the core and the support
# layer alone, so that a display can be read, changed or left out without
# another. winlite_display(target [directory]) names a display library and
# the directory of its sources (by default the current one); at the end of
# the configure step the build stops when a display links another display
# (directly or through any library it links) or when a source file in a
# display's directory includes a header from another display's directory.

# Every display target, with the directory of its sources beside it.
define_property(GLOBAL PROPERTY WINLITE_DISPLAYS
  BRIEF_DOCS "winlite's display libraries"
  FULL_DOCS "Each display target, checked at the end of configuring.")

function(winlite_display target)
  set(directory ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(directory ${ARGV1})
  endif()
  set_property(GLOBAL APPEND PROPERTY WINLITE_DISPLAYS ${target})
  set_property(TARGET ${target} PROPERTY WINLITE_DISPLAY_DIRECTORY ${directory})
  get_property(checking GLOBAL PROPERTY WINLITE_DISPLAYS_CHECK_DEFERRED)
  if(NOT checking)
    set_property(GLOBAL PROPERTY WINLITE_DISPLAYS_CHECK_DEFERRED TRUE)
    # Deferred to the end, so that links added anywhere later are seen too.
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL winlite_check_displays)
  endif()
endfunction()

# The targets that target links, directly or through other targets, into
# the variable named by out.
function(_winlite_linked_targets target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS direct interface)
      # $<LINK_ONLY:name> as target_link_libraries writes private links.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item AND TARGET ${item} AND NOT item IN_LIST seen)
        list(APPEND seen ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(winlite_check_displays)
  get_property(displays GLOBAL PROPERTY WINLITE_DISPLAYS)
  set(problems)
  foreach(display IN LISTS displays)
    get_target_property(directory ${display} WINLITE_DISPLAY_DIRECTORY)
    _winlite_linked_targets(${display} linked)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false
      ${directory}/*.h ${directory}/*.hpp ${directory}/*.c ${directory}/*.cpp)
    foreach(other IN LISTS displays)
      if(other STREQUAL display)
        continue()
      endif()
      if(other IN_LIST linked)
        list(APPEND problems "the display ${display} links the display ${other}")
      endif()
      get_target_property(otherDirectory ${other} WINLITE_DISPLAY_DIRECTORY)
      get_filename_component(otherName ${otherDirectory} NAME)
      foreach(source IN LISTS sources)
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${otherName}/")
        if(includes)
          file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
          list(APPEND problems "${shown} (display ${display}) includes the display ${other}'s headers")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems ";\n  " listed)
    message(FATAL_ERROR "A display may stand only on the core and the support layer:\n  ${listed}")
  endif()
endfunction()
