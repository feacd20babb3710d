# What `cmake --install` puts under the prefix, and the Debian packages built
# from it by `cpack -G DEB`, one per component:
#   Viewer           vorel-ruvoruraz: ruvoruraz and ruvoruraz-cli, the desktop
#                    entry, thumbnailer entry, man pages, bash completion,
#                    encode's naming rules and AppStream metainfo;
#   Common           vorel-ruvoruraz-common: the MIME package and icons, which
#                    the viewer and every plugin need (GdkPixbuf and the KDE
#                    programs find a loader by a file's MIME type);
#   Qt6Plugin        vorel-ruvoruraz-qt6-plugin: the Qt 6 image plugin;
#   Qt5Plugin        vorel-ruvoruraz-qt5-plugin: the Qt 5 image plugin;
#   GdkPixbufLoader  vorel-ruvoruraz-gdk-pixbuf-loader: the GdkPixbuf loader.
# Each carries the copyright file. Included once every target is defined.
include(GNUInstallDirs)

set(RUVO_PACKAGE_MAINTAINER "Vorel RuvOruraz developers <ruvoruraz@vorel.invalid>"
    CACHE STRING "Maintainer named in the Debian packages")

set(RUVO_INSTALLED_PROGRAMS "")
foreach(program ruvoruraz ruvoruraz-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Viewer)
    list(APPEND RUVO_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()

# Desktop entry, MIME package and icons, already laid out as under share/.
# Debian's triggers for these folders rebuild the desktop caches on install.
if(TARGET ruvo_shell_data)
  get_target_property(ruvo_share_dir ruvo_shell_data RUVO_SHARE_DIR)
  install(DIRECTORY ${ruvo_share_dir}/applications ${ruvo_share_dir}/thumbnailers
          DESTINATION ${CMAKE_INSTALL_DATADIR} COMPONENT Viewer)
  install(DIRECTORY ${ruvo_share_dir}/mime ${ruvo_share_dir}/icons DESTINATION ${CMAKE_INSTALL_DATADIR}
          COMPONENT Common)
endif()

# The names of the MIME types, as the association and the thumbnail cache name them.
file(STRINGS ${CMAKE_SOURCE_DIR}/platform/TextureMimeTypes.h paa_line REGEX "PaaMimeType = \"")
file(STRINGS ${CMAKE_SOURCE_DIR}/platform/TextureMimeTypes.h pac_line REGEX "PacMimeType = \"")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" RUVO_PAA_MIME_TYPE "${paa_line}")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" RUVO_PAC_MIME_TYPE "${pac_line}")

if(TARGET ruvoruraz)
  # A software centre lists the viewer by this file.
  set(metainfo ${CMAKE_BINARY_DIR}/packaging/invalid.vorel.RuvOruraz.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/ruvoruraz.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Viewer)
endif()
if(TARGET ruvoruraz-cli)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/ruvoruraz-cli.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ruvoruraz-cli COMPONENT Viewer)
  # The naming rules encode has built in, as a start for a file of --rules.
  install(FILES ${CMAKE_SOURCE_DIR}/encoder/naming-rules.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/ruvoruraz-cli
          COMPONENT Viewer)
endif()

# Man pages from each program's --help and --version, made by help2man when
# the programs are built. The programs answer both before any window exists.
find_program(HELP2MAN help2man)
set(man_pages "")
if(RUVO_INSTALLED_PROGRAMS AND NOT HELP2MAN)
  message(WARNING "help2man not found (tools/install-deps.sh installs it): no man pages")
elseif(RUVO_INSTALLED_PROGRAMS)
  set(man_dir ${CMAKE_BINARY_DIR}/man)
  set(ruvoruraz_summary "viewer for PAA and PAC game textures")
  set(ruvoruraz-cli_summary "convert PAA and PAC game textures to TGA, BMP and PNG, and pictures to textures")
  foreach(program IN LISTS RUVO_INSTALLED_PROGRAMS)
    add_custom_command(OUTPUT ${man_dir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      # The sanitizers' leak report at exit is no part of the text.
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${${program}_summary}
              --output=${man_dir}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${man_dir}/${program}.1
      DEPENDS ${program}
      VERBATIM
      COMMENT "Writing the man page of ${program}")
    list(APPEND man_pages ${man_dir}/${program}.1.gz)
  endforeach()
  add_custom_target(ruvo_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Viewer)
endif()

# Components and their packages, as far as this build makes them.
set(ruvo_components "")
if(RUVO_INSTALLED_PROGRAMS)
  list(APPEND ruvo_components Viewer)
endif()
if(TARGET ruvo_shell_data)
  list(APPEND ruvo_components Common)
endif()
set(plugin_targets ruvo_qt6_image_plugin ruvo_qt5_image_plugin ruvo_gdk_pixbuf_loader)
set(plugin_components Qt6Plugin Qt5Plugin GdkPixbufLoader)
foreach(plugin_target component IN ZIP_LISTS plugin_targets plugin_components)
  if(TARGET ${plugin_target})
    list(APPEND ruvo_components ${component})
  endif()
endforeach()

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME vorel-ruvoruraz)
set(CPACK_DEBIAN_COMMON_PACKAGE_NAME vorel-ruvoruraz-common)
set(CPACK_DEBIAN_QT6PLUGIN_PACKAGE_NAME vorel-ruvoruraz-qt6-plugin)
set(CPACK_DEBIAN_QT5PLUGIN_PACKAGE_NAME vorel-ruvoruraz-qt5-plugin)
set(CPACK_DEBIAN_GDKPIXBUFLOADER_PACKAGE_NAME vorel-ruvoruraz-gdk-pixbuf-loader)

# The machine-readable copyright file, in every package's doc folder.
set(copyright ${CMAKE_BINARY_DIR}/packaging/copyright)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${copyright} @ONLY)
foreach(component IN LISTS ruvo_components)
  string(TOUPPER ${component} upper)
  install(FILES ${copyright} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorel-ruvoruraz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorel RuvOruraz")
set(CPACK_PACKAGE_CONTACT "${RUVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for PAA and PAC game textures")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ruvo_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RUVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Library dependencies come from dpkg-shlibdeps (package dpkg-dev), for
# every package with a binary in it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(common_depends "vorel-ruvoruraz-common (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(CPACK_COMPONENT_VIEWER_DESCRIPTION
    "viewer for PAA and PAC game textures\n"
    "Shows the mip-mapped PAA and PAC textures of a game (DXT1, DXT5, also\n"
    "LZO-compressed, and the uncompressed and LZSS-packed formats) level by\n"
    "level and channel by channel, walks all textures of a folder tree, exports\n"
    "them as TGA, BMP or PNG and opens .paa and .pac files from the desktop.\n"
    "ruvoruraz-cli converts them without a window, makes their thumbnails and\n"
    "writes textures from PNG, TGA, BMP and JPEG pictures.")
# Qt loads its window-system plugin at run time, which no library links, so
# that package is named here.
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "qt6-qpa-plugins, ${common_depends}")
set(CPACK_DEBIAN_VIEWER_PACKAGE_RECOMMENDS "desktop-file-utils")

set(CPACK_COMPONENT_COMMON_DESCRIPTION
    "PAA and PAC texture types for the desktop\n"
    "The MIME types image/x-paa and image/x-pac with their icons, shared by the\n"
    "Vorel RuvOruraz viewer and its image plugins.")
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_PACKAGE_DEPENDS "shared-mime-info")
set(CPACK_DEBIAN_COMMON_PACKAGE_RECOMMENDS "hicolor-icon-theme")

set(CPACK_COMPONENT_QT6PLUGIN_DESCRIPTION
    "PAA and PAC texture plugin for Qt 6 programs\n"
    "Lets every Qt 6 program that reads pictures through QImageReader open the\n"
    "mip-mapped PAA and PAC textures of a game, each mip level as one image.")
set(CPACK_DEBIAN_QT6PLUGIN_PACKAGE_DEPENDS "${common_depends}")
set(CPACK_DEBIAN_QT6PLUGIN_PACKAGE_SECTION libs)

set(CPACK_COMPONENT_QT5PLUGIN_DESCRIPTION
    "PAA and PAC texture plugin for Qt 5 programs\n"
    "Lets Qt 5 programs (Gwenview, Dolphin's thumbnails and the other KDE\n"
    "programs of Debian 12) open the mip-mapped PAA and PAC textures of a game\n"
    "through QImageReader, each mip level as one image.")
set(CPACK_DEBIAN_QT5PLUGIN_PACKAGE_DEPENDS "${common_depends}")
set(CPACK_DEBIAN_QT5PLUGIN_PACKAGE_SECTION libs)

set(CPACK_COMPONENT_GDKPIXBUFLOADER_DESCRIPTION
    "PAA and PAC texture loader for GdkPixbuf\n"
    "Lets Eye of GNOME, the GTK programs, gdk-pixbuf-thumbnailer and tumbler\n"
    "(Thunar's thumbnails) open the mip-mapped PAA and PAC textures of a game.")
set(CPACK_DEBIAN_GDKPIXBUFLOADER_PACKAGE_DEPENDS "${common_depends}")
set(CPACK_DEBIAN_GDKPIXBUFLOADER_PACKAGE_SECTION libs)
# GdkPixbuf's package watches its loaders folder; this trigger has it rebuild
# the loader cache once the module is unpacked, configured or removed.
get_property(loaders_dir GLOBAL PROPERTY RUVO_GDK_PIXBUF_LOADERS_DIR)
if(loaders_dir)
  set(RUVO_GDK_PIXBUF_LOADERS_DIR ${loaders_dir})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/gdk-pixbuf-loader.triggers.in
                 ${CMAKE_BINARY_DIR}/packaging/gdk-pixbuf-loader/triggers @ONLY)
  set(CPACK_DEBIAN_GDKPIXBUFLOADER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/gdk-pixbuf-loader/triggers)
  set(CPACK_DEBIAN_GDKPIXBUFLOADER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
foreach(component VIEWER COMMON QT6PLUGIN QT5PLUGIN GDKPIXBUFLOADER)
  string(JOIN "" CPACK_COMPONENT_${component}_DESCRIPTION ${CPACK_COMPONENT_${component}_DESCRIPTION})
endforeach()
include(CPack)

if(ruvo_components)
  set(check_options "")
  foreach(component IN LISTS ruvo_components)
    list(APPEND check_options --component ${component})
  endforeach()
  add_test(NAME install_and_package_contents
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-package.sh ${CMAKE_BINARY_DIR} ${check_options}
            ${RUVO_INSTALLED_PROGRAMS})
endif()
