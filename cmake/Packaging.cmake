# What `cmake --install` lays out, and the Debian package CPack makes of it:
#   lib/tarvex/tarvex and lib/tarvex/Lang/   the program finds its language files beside itself
#   bin/tarvex                               a link to it
#   share/applications, share/metainfo, share/mime/packages, share/icons/hicolor, share/man/man1, share/doc/tarvex
set(_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_out})

install(TARGETS tarvex DESTINATION lib/tarvex)
install(FILES ${TARVEX_LANG_FILES} DESTINATION lib/tarvex/Lang)
# A relative link, made here so that the install manifest lists it and a package carries it as is.
file(CREATE_LINK ../lib/tarvex/tarvex ${_out}/tarvex SYMBOLIC)
install(FILES ${_out}/tarvex DESTINATION bin)

install(FILES ${_pkg}/org.tarvex.Tarvex.desktop DESTINATION share/applications)
install(FILES ${_pkg}/org.tarvex.Tarvex.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_pkg}/org.tarvex.Tarvex.xml DESTINATION share/mime/packages)
install(DIRECTORY ${_pkg}/icons/hicolor DESTINATION share/icons)

# Manual pages go in as written; the package compresses them (cmake/DebianStaging.cmake).
install(FILES ${_pkg}/tarvex.1 DESTINATION share/man/man1)
# Debian wants the changelog compressed, without a time stamp in the header.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${_out}/changelog.Debian.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${_pkg}/changelog > ${_out}/changelog.Debian.gz
  DEPENDS ${_pkg}/changelog VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${_out}/changelog.Debian.gz)
install(FILES ${_pkg}/copyright ${_out}/changelog.Debian.gz DESTINATION share/doc/tarvex)
install(FILES ${_pkg}/lintian-overrides DESTINATION share/lintian/overrides RENAME tarvex)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvex <tarvex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a big file into chip files and join them back")
set(CPACK_PACKAGE_DESCRIPTION "Tarvex for File cuts a big file into numbered chip files (NAME.D01,
NAME.D02, ...) and a 4-byte header chip NAME.DQK that counts them, and joins
such a set back into an exact copy of the file. It runs in a window with a
progress bar and a cancel button, in English, Simplified Chinese,
Traditional Chinese and Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/tarvex/)
# dpkg-shlibdeps finds the libraries; the windows also need what no binary links: the platform
# plugin, CJK fonts, Qt's own translations for the pickers and the hicolor theme for the icon.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tarvex-cli opens libcrypto.so.3 with dlopen, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3, qt6-qpa-plugins, fonts-noto-cjk, qt6-translations-l10n, hicolor-icon-theme")
# Stripping and compressing happen on the staging tree (cmake/DebianStaging.cmake).
set(CPACK_TARVEX_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianStaging.cmake)
include(CPack)

# A package is made from a plain build only: a sanitizer build's programs are not for users.
if(TARVEX_BUILD_TESTS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  # Builds the package from this build and checks it; under CI=true it also installs and purges
  # it. Alone, as it starts the program on the accessibility bus like the real-window tests.
  if(TARGET tarvex-cli)
    set(_with_cli 1)
  else()
    set(_with_cli 0)
  endif()
  add_test(NAME package.deb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/test_package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${PROJECT_VERSION} ${_with_cli})
  set_tests_properties(package.deb PROPERTIES LABELS "package" TIMEOUT 900
    RESOURCE_LOCK accessibility_bus RUN_SERIAL ON)
  # The committed icons are what the drawing script makes of its polygons.
  add_test(NAME package.icons_drawn COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/draw_icon.py --check)
  set_tests_properties(package.icons_drawn PROPERTIES LABELS "package")
endif()
