# ruvo_qt_image_plugin(MAJOR PLUGINS_DIR): the target ruvo_qtMAJOR_image_plugin,
# built from the sources beside this file against Qt MAJOR (found by the
# caller in its own directory scope, so that Qt 5 and Qt 6 never meet in one),
# into <build>/plugins/qtMAJOR/imageformats/ (QT_PLUGIN_PATH=<build>/plugins/qtMAJOR
# finds it) and installed, as component QtMAJORPlugin, into PLUGINS_DIR/imageformats
# under the prefix (PLUGINS_DIR relative, as that Qt's own plugins lie under its prefix).
function(ruvo_qt_image_plugin major plugins_dir)
  set(target ruvo_qt${major}_image_plugin)
  set(source_dir ${CMAKE_SOURCE_DIR}/plugins/qt)
  add_library(${target} MODULE
    ${source_dir}/TextureImageHandler.cpp ${source_dir}/TextureImagePlugin.cpp ${source_dir}/TextureImagePlugin.h)
  ruvo_plugin_module(${target})
  # Keys and MIME types for QImageReader's lists, read by moc from the source tree's names.
  string(JOIN "\", \"" mime_json ${RUVO_TEXTURE_MIME_TYPES})
  set(metadata_dir ${CMAKE_CURRENT_BINARY_DIR}/metadata)
  file(CONFIGURE OUTPUT ${metadata_dir}/texture.json
       CONTENT "{ \"Keys\": [ \"paa\", \"pac\" ], \"MimeTypes\": [ \"${mime_json}\" ] }\n")
  target_include_directories(${target} PRIVATE ${metadata_dir})
  target_link_libraries(${target} PRIVATE Qt${major}::Core Qt${major}::Gui)
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    OUTPUT_NAME qpaa
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins/qt${major}/imageformats)
  install(TARGETS ${target} LIBRARY DESTINATION ${plugins_dir}/imageformats COMPONENT Qt${major}Plugin)
  set_property(GLOBAL APPEND PROPERTY RUVO_INSTALLED_PLUGINS "${plugins_dir}/imageformats/libqpaa.so")
endfunction()
