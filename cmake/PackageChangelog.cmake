# Run by CPack while it stages the package's files: the changelog of this
# native Debian package, signed by its maintainer and compressed as Debian
# keeps it (gzip -9, no time stamp).
set(directory "$ENV{DESTDIR}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/wyreno")
file(MAKE_DIRECTORY ${directory})
file(WRITE ${directory}/changelog
  "wyreno (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * First release.\n"
  "\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${CPACK_WYRENO_RELEASE_DATE}\n")
execute_process(COMMAND ${CPACK_WYRENO_GZIP} -9nf ${directory}/changelog
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the package's changelog")
endif()
