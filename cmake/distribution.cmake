# Install rules for darvelo, its manual page, copyright file and changelog, and the Debian package built from
# them with CPack (cpack -G DEB in the build folder).
include(GNUInstallDirs)
install(TARGETS darvelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  return()
endif()

configure_file(doc/darvelo.1.in darvelo.1 @ONLY)
find_program(DARVELO_GZIP gzip)
# Installs `file` of the build folder into `destination`, packed by gzip where it is;
# -n leaves out name and time, so the same file always packs to the same bytes.
function(darvelo_install_packed file destination)
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/${file})
  if(NOT DARVELO_GZIP)
    install(FILES ${plain} DESTINATION ${destination})
    return()
  endif()
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${DARVELO_GZIP} -9 -n -c ${file} > ${file}.gz
    DEPENDS ${plain} VERBATIM)
  string(MAKE_C_IDENTIFIER ${file} target)
  add_custom_target(darvelo_packed_${target} ALL DEPENDS ${file}.gz)
  install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()
darvelo_install_packed(darvelo.1 ${CMAKE_INSTALL_MANDIR}/man1)
# The copyright file and the changelog where Debian keeps a package's documents.
configure_file(doc/changelog changelog COPYONLY)
darvelo_install_packed(changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME darvelo)
set(CPACK_PACKAGE_VENDOR "The DARVELO developers")
set(CPACK_PACKAGE_CONTACT "The DARVELO developers <darvelo@darvelo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check the header line of a semicolon-separated table")
set(CPACK_PACKAGE_DESCRIPTION
    "darvelo reads the header line of a table file whose fields are separated by\n"
    "semicolons, counts per column the data rows that hold a value, reports column\n"
    "names that differ only in letter case or look alike, and lists the names in\n"
    "case-blind order.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://darvelo.invalid/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
