# The tables that header names are folded by, written into the build tree from
# Unicode's own data files (Debian's unicode-data) by a script run on the building
# machine, so that the cross build makes the same tables as the native one.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DARVELO_UNICODE_DATA /usr/share/unicode CACHE PATH "Folder of Unicode's data files")
set(DARVELO_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/generated)
set(name_folding_table ${DARVELO_GENERATED_SOURCES}/reference/name_folding_table.inc)
add_custom_command(
  OUTPUT ${name_folding_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DARVELO_GENERATED_SOURCES}/reference
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/name_folding_table.py
          ${DARVELO_UNICODE_DATA}/CaseFolding.txt ${DARVELO_UNICODE_DATA}/UnicodeData.txt
          ${name_folding_table}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/name_folding_table.py ${DARVELO_UNICODE_DATA}/CaseFolding.txt
          ${DARVELO_UNICODE_DATA}/UnicodeData.txt
  COMMENT "Folding table of header names from Unicode's data"
  VERBATIM)
set(DARVELO_UNICODE_TABLES ${name_folding_table})
