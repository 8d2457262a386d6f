# Run by CPack on its staging tree, before it packs, for whatever install rule put a file there:
# Debian wants manual pages compressed with gzip -9n, and programs stripped of symbols and of
# the sections that only record the build (.comment, .note), as dh_strip leaves them.
find_program(_gzip gzip REQUIRED)
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  if(_file MATCHES "/share/man/man[^/]*/[^/]*$" AND NOT _file MATCHES "\\.gz$")
    execute_process(COMMAND ${_gzip} -9 -n -f "${_file}" RESULT_VARIABLE _rc)
  else()
    file(READ "${_file}" _magic LIMIT 4 HEX)
    if(NOT _magic STREQUAL "7f454c46")
      continue()
    endif()
    execute_process(COMMAND ${CPACK_TARVEX_STRIP} --strip-unneeded --remove-section=.comment
                            --remove-section=.note "${_file}" RESULT_VARIABLE _rc)
  endif()
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "preparing ${_file} for the package failed")
  endif()
endforeach()
