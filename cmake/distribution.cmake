# Install rules for darvelo and its manual page, and the Debian package built from
# them with CPack (cpack -G DEB in the build folder).
include(GNUInstallDirs)
install(TARGETS darvelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  return()
endif()

configure_file(doc/darvelo.1.in darvelo.1 @ONLY)
find_program(DARVELO_GZIP gzip)
if(DARVELO_GZIP)
  # -n leaves out name and time, so the same page always packs to the same bytes.
  add_custom_command(OUTPUT darvelo.1.gz
    COMMAND ${DARVELO_GZIP} -9 -n -c darvelo.1 > darvelo.1.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/darvelo.1 VERBATIM)
  add_custom_target(darvelo_manual ALL DEPENDS darvelo.1.gz)
  set(DARVELO_MANUAL ${CMAKE_CURRENT_BINARY_DIR}/darvelo.1.gz)
else()
  set(DARVELO_MANUAL ${CMAKE_CURRENT_BINARY_DIR}/darvelo.1)
endif()
install(FILES ${DARVELO_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
