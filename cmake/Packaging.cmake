# The Debian package: the program under /usr/lib/zbgl, started through a small launcher in /usr/bin that
# keeps the data in the user's data folder, with its desktop entry, icons and AppStream metadata.
# `bash scripts/package` builds it.
set(ZBGL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
install(TARGETS zbgl RUNTIME DESTINATION lib/zbgl)
install(PROGRAMS ${ZBGL_PACKAGING}/zbgl-launcher.sh DESTINATION bin RENAME zbgl)
install(FILES ${ZBGL_PACKAGING}/zbgl.desktop DESTINATION share/applications)
install(FILES ${ZBGL_PACKAGING}/zbgl.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 32 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zbgl.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zbgl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hospital department duty rota and duty pay")
set(CPACK_PACKAGE_DESCRIPTION "Keeps a department's staff, duty posts and rotation orders, builds each month's rota,\nkeeps the duty records and works out the duty fees and the bonus split.")
set(CPACK_PACKAGE_CONTACT "Shuolan Software <zbgl@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries are found by dpkg-shlibdeps; what the program loads or reads at run time is named here:
# Qt's platform plugins, its Chinese texts, and a font that has the Chinese characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)
