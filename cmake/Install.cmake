# What `cmake --install` puts under the prefix, and the Debian package built
# from it by `cpack -G DEB`. Included once every target is defined.
include(GNUInstallDirs)

set(RUVO_INSTALLED_PROGRAMS "")
foreach(program ruvoruraz ruvoruraz-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND RUVO_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()

# Desktop entry, MIME package and icons, already laid out as under share/.
# Debian's triggers for these folders rebuild the desktop caches on install.
if(TARGET ruvo_shell_data)
  get_target_property(ruvo_share_dir ruvo_shell_data RUVO_SHARE_DIR)
  install(DIRECTORY ${ruvo_share_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR})
endif()

set(RUVO_PACKAGE_MAINTAINER "Vorel RuvOruraz developers <ruvoruraz@vorel.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorel-ruvoruraz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorel RuvOruraz")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for PAA and PAC game textures")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the top level of mip-mapped PAA and PAC textures (DXT1, DXT5 and the\n"
    "uncompressed and LZSS-packed formats), walks all textures of a folder tree,\n"
    "exports them as TGA or BMP and opens .paa and .pac files from the desktop.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RUVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Library dependencies come from dpkg-shlibdeps (package dpkg-dev). Qt loads
# its window-system plugin at run time, which no library links, so that
# package is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)

if(TARGET ruvo_shell_data)
  add_test(NAME install_and_package_contents
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-package.sh ${CMAKE_BINARY_DIR} ${RUVO_INSTALLED_PROGRAMS})
endif()
