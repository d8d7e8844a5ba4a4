# The Debian package, made by CPack (scripts/package.sh):
#   cmake -S . -B build-pkg/deb -DCMAKE_BUILD_TYPE=Release -DRAVELIN_DEB_LAYOUT=ON
#   cmake --build build-pkg/deb && (cd build-pkg/deb && cpack)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Ravelin developers")
set(CPACK_PACKAGE_CONTACT "${RAVELIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert DiChat chat histories into QIP histories")
# Lines of the long description as the control file shows them, at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Ravelin converts the chat histories of the DiChat chat program into history"
  "files of the QIP messenger, keeping the text of every message byte for byte."
  "An output file takes its name only once it is complete, so a failure never"
  "leaves half a file behind or spoils a file that was there before."
  ""
  "The package holds the window ravelin, which lists and converts a folder of"
  "histories, and the command ravelin-convert, which does the same in scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RAVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${RAVELIN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the dependencies from the programs' shared libraries
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
if(RAVELIN_BUILD_GUI)
  # Qt's platform plugins, without which the window cannot open on X11 or Wayland.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-qpa-plugins)
endif()

# The compiler's name in the programs' .comment section is of no use to anyone who runs them
# (lintian: binary-has-unneeded-section): removed from the files being packaged.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/remove_comments.cmake)

include(CPack)
