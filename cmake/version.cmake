# The version is written once, in project() in CMakeLists.txt. Every file that shows it is made
# here from its template NAME.in in the source tree into ${RAVELIN_GENERATED_DIR}, as NAME
# under the same relative path: the version header, the Windows manifest, the AppStream metainfo and the
# man pages. The Debian changelog is history and written by hand; a test holds its top entry to
# this version.

# Windows wants four numbers (major, minor, patch, tweak), missing ones 0.
set(version_numbers)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND version_numbers 0)
  else()
    list(APPEND version_numbers ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN version_numbers "." RAVELIN_VERSION_QUAD)  # the manifest's form, 1.0.0.0
list(JOIN version_numbers "," RAVELIN_VERSION_NUMBERS)  # the resource script's form, 1,0,0,0

set(RAVELIN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
foreach(file
    src/app/version.h
    src/app/win32/ravelin.manifest
    src/app/${RAVELIN_APP_ID}.metainfo.xml
    doc/ravelin.1
    doc/ravelin-convert.1)
  configure_file(${PROJECT_SOURCE_DIR}/${file}.in ${RAVELIN_GENERATED_DIR}/${file} @ONLY)
endforeach()

# For `#include "app/version.h"`, also in resource scripts, and the manifest's path in them.
add_library(ravelin_version INTERFACE)
target_include_directories(ravelin_version INTERFACE ${RAVELIN_GENERATED_DIR}/src)
