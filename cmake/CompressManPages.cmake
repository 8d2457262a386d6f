# Run by CPack on its staging tree, before it packs: Debian wants every manual page compressed
# with gzip -9n, whichever install rule put it there.
find_program(_gzip gzip REQUIRED)
file(GLOB_RECURSE _pages LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*")
foreach(_page IN LISTS _pages)
  if(NOT _page MATCHES "\\.gz$" AND NOT IS_SYMLINK "${_page}")
    execute_process(COMMAND ${_gzip} -9 -n -f "${_page}" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "gzip ${_page} failed")
    endif()
  endif()
endforeach()
