# Installing the native program as a desktop program: the binary, a desktop
# entry whose StartupWMClass is the window's WM_CLASS class (the window class
# name) and whose name is the Wayland app_id, the icon in the hicolor theme at
# the sizes launchers use, the AppStream metainfo that software centres list,
# the manual page wyreno(6) and the licence. CPack makes a DEB package of the same files,
# with the packager's changelog:
#   cmake --install build/linux --strip --prefix /usr/local
#   cd build/linux && cpack -G DEB
include(GNUInstallDirs)

# The project has no maintainer address of its own: whoever builds the
# package maintains it, and says so here.
set(WYRENO_PACKAGE_MAINTAINER "" CACHE STRING
  "Name and address of the DEB package's maintainer, as \"Full Name <address>\"")

# Hardened as distributions build programs: checked string and memory
# functions, and relocations resolved and made read-only at start. The flags
# go to the program and to every library it links (WYRENO_PROGRAM_LIBRARIES,
# from shell/); an interface library's sources are compiled as the
# program's own.
set(WYRENO_FORTIFY $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>)
foreach(part wyreno ${WYRENO_PROGRAM_LIBRARIES})
  get_target_property(part_type ${part} TYPE)
  if(NOT part_type STREQUAL INTERFACE_LIBRARY)
    target_compile_options(${part} PRIVATE ${WYRENO_FORTIFY})
  endif()
endforeach()
target_link_options(wyreno PRIVATE LINKER:-z,relro LINKER:-z,now)

# The desktop's name for the program: the desktop entry's and the metainfo's
# file names, the metainfo's component id and the Wayland window's app_id.
set(WYRENO_DESKTOP_ID cz.wyreno.wyreno)

# The AppStream metainfo. Its homepage and screenshot are wherever the
# packager publishes the project: given, they go in; left empty, the
# metainfo names neither (it is valid either way).
set(WYRENO_HOMEPAGE "" CACHE STRING
  "Address of the project's home page, where docs/screenshot.png is published as screenshot.png")
set(WYRENO_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${WYRENO_DESKTOP_ID}.metainfo.xml)
set(WYRENO_VERSION 1.0.0)
set(WYRENO_RELEASE_DAY 2026-12-13)
set(WYRENO_METAINFO_LINKS "")
if(WYRENO_HOMEPAGE)
  string(REGEX REPLACE "/+$" "" homepage "${WYRENO_HOMEPAGE}")
  string(CONCAT WYRENO_METAINFO_LINKS "\n"
    "  <url type=\"homepage\">${homepage}/</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The curve at its first settings</caption>\n"
    "      <image>${homepage}/screenshot.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>")
endif()
configure_file(${PROJECT_SOURCE_DIR}/res/${WYRENO_DESKTOP_ID}.metainfo.xml.in ${WYRENO_METAINFO} @ONLY)

# The manual page, compressed as Debian keeps them (gzip -9, no time stamp).
find_program(WYRENO_GZIP gzip REQUIRED)
set(WYRENO_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/wyreno.6.gz)
add_custom_command(OUTPUT ${WYRENO_MAN_PAGE}
  COMMAND sh -c "'${WYRENO_GZIP}' -9nc '${PROJECT_SOURCE_DIR}/res/wyreno.6' > '${WYRENO_MAN_PAGE}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/res/wyreno.6
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${WYRENO_MAN_PAGE})

# The copyright file in Debian's machine-readable form, made from LICENSE
# (MIT, which Debian calls Expat): its text indented, blank lines as " .".
set(WYRENO_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WYRENO_LICENSE})
file(STRINGS ${WYRENO_LICENSE} license_lines ENCODING UTF-8)
set(license_text "")
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    string(APPEND license_text " .\n")
  else()
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
set(WYRENO_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/copyright)
file(WRITE ${WYRENO_COPYRIGHT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: wyreno\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the Wyřeno authors\n"
  "License: Expat\n"
  "${license_text}")

install(TARGETS wyreno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/${WYRENO_DESKTOP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${WYRENO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${WYRENO_THEME_ICONS_DIR}/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
  PATTERN .drawn EXCLUDE)
install(FILES ${WYRENO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${WYRENO_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wyreno)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wyreno)
set(CPACK_PACKAGE_VERSION ${WYRENO_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rolling-circle curve drawn pixel by pixel")
set(CPACK_PACKAGE_DESCRIPTION
  "Wyřeno draws one hypotrochoid, the path of a pen fixed to a wheel\nrolling inside a ring, pixel by pixel in a black window. The keyboard\nsets the ring and wheel sizes, the pen's distance from the wheel centre\nand the colour.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WYRENO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The package's changelog, which names its maintainer, is written while
# CPack stages the files; the check that there is a maintainer runs first.
set(WYRENO_RELEASE_DATE "Sun, 13 Dec 2026 12:00:00 +0000")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageMaintainer.cmake)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageChangelog.cmake)
set(CPACK_WYRENO_RELEASE_DATE "${WYRENO_RELEASE_DATE}")
set(CPACK_WYRENO_GZIP "${WYRENO_GZIP}")
# The libraries' packages, with versions, from dpkg-shlibdeps where it is
# installed (dpkg-dev); otherwise named by hand. libdecor loads its plugin at
# run time, where the library scan cannot see it: the cairo plugin draws the
# window's frame on Wayland compositors that leave frames to the client.
set(WYRENO_RUNTIME_PLUGINS "libdecor-0-plugin-1-cairo")
find_program(WYRENO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(WYRENO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${WYRENO_RUNTIME_PLUGINS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libx11-6, libxinerama1, \
libxrandr2, libwayland-client0, libxkbcommon0, libdecor-0-0, ${WYRENO_RUNTIME_PLUGINS}")
endif()
include(CPack)
