# Run by CPack before it packages anything: a DEB package names its
# maintainer, and the project has none of its own to put there.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR
    "The DEB package needs its maintainer's name and address: configure with "
    "-DWYRENO_PACKAGE_MAINTAINER=\"Full Name <address>\" (yours, as its packager), "
    "or give them to cpack with -D CPACK_DEBIAN_PACKAGE_MAINTAINER=\"Full Name <address>\".")
endif()
