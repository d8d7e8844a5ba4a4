# The documents installed with the programs: the licence, README and the man pages. With
# RAVELIN_DEB_LAYOUT they take the forms a Debian package needs: the licence as the
# machine-readable copyright file, a Debian changelog, and the man pages gzipped.

find_program(RAVELIN_GZIP gzip)

# ravelin_install_man_page(PAGE): installs the man page PAGE of section 1.
function(ravelin_install_man_page page)
  get_filename_component(name ${page} NAME)
  if(RAVELIN_DEB_LAYOUT)
    set(packed ${PROJECT_BINARY_DIR}/doc/${name}.gz)
    ravelin_gzip(${page} ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

# ravelin_gzip(FILE PACKED): makes PACKED at build time, gzip's best compression, no timestamp.
function(ravelin_gzip file packed)
  if(NOT RAVELIN_GZIP)
    message(FATAL_ERROR "RAVELIN_DEB_LAYOUT needs gzip")
  endif()
  get_filename_component(name ${packed} NAME)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND sh -c "\"$0\" -9nc < \"$1\" > \"$2\"" ${RAVELIN_GZIP} ${file} ${packed}
    DEPENDS ${file}
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${packed})
endfunction()

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(RAVELIN_DEB_LAYOUT)
  # The copyright file names the holders of LICENSE's copyright line and holds the rest of its
  # text, indented, with "." for empty lines.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in)
  if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by the licence's text")
  endif()
  set(copyright_holders ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" licence_text)
  string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
  string(REPLACE "\n" "\n " licence_text " ${licence_text}")
  configure_file(packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The package's version has no Debian revision: its changelog is changelog.gz.
  ravelin_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
