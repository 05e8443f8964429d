# Installing the native program as a desktop program: the binary, a desktop
# entry whose StartupWMClass is the window's WM_CLASS class (the window class
# name), and the icon in the hicolor theme at its one size, 32 x 32. CPack
# makes a DEB package of the same files:
#   cmake --install build/linux --prefix /usr/local
#   cpack -G DEB --config build/linux/CPackConfig.cmake
include(GNUInstallDirs)

install(TARGETS wyreno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/res/wyreno.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${WYRENO_ICON_PNG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wyreno)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rolling-circle curve drawn pixel by pixel")
set(CPACK_PACKAGE_DESCRIPTION
  "Wyřeno draws one hypotrochoid, the path of a pen fixed to a wheel\nrolling inside a ring, pixel by pixel in a black window. The keyboard\nsets the ring and wheel sizes, the pen's distance from the wheel centre\nand the colour.")
set(CPACK_PACKAGE_CONTACT "Wyřeno developers <wyreno@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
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
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libx11-6, libwayland-client0, \
libxkbcommon0, libdecor-0-0, ${WYRENO_RUNTIME_PLUGINS}")
endif()
include(CPack)
