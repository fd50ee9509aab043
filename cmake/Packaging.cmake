# Installed like a Linux program: the game in bin/, its content in share/tiles/ (where the game looks
# first, beside its executable), a desktop entry and an icon. `cpack -G DEB` makes a Debian package
# whose dependencies are the runtime packages the executable links (found by dpkg-shlibdeps) and the
# font it draws its text with.
include(GNUInstallDirs)

install(TARGETS tiles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/Resources ${CMAKE_SOURCE_DIR}/content/StreamingAssets
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tiles)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tiles.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tiles.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME tiles)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Four-lane rhythm game")
set(CPACK_PACKAGE_CONTACT "Tiles developers <tiles@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
