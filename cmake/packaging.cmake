# Installation and the Debian and RPM packages (cpack -G DEB / RPM): the
# program, its desktop entry, the hicolor icons and the AppStream metainfo.

include(GNUInstallDirs)

set(KELVARA_PACKAGE_MAINTAINER "Kelvara Developers <packages@kelvara.app>" CACHE STRING
    "Maintainer line of the packages")

install(TARGETS kelvara RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES linux/kelvara.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(linux/com.dornwick.kelvara.metainfo.xml
               ${CMAKE_BINARY_DIR}/linux/com.dornwick.kelvara.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/linux/com.dornwick.kelvara.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" parts "${icon}")
  list(GET parts 0 size)
  list(GET parts 1 file)
  install(FILES icons/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME kelvara.png)
endforeach()

# Debian's documents: the copyright file and a compressed changelog.
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/kelvara)
configure_file(linux/changelog.in ${CMAKE_BINARY_DIR}/linux/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/linux/changelog.gz
  COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/linux/changelog > ${CMAKE_BINARY_DIR}/linux/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/linux/changelog
  VERBATIM)
add_custom_target(kelvara_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/linux/changelog.gz)
install(FILES linux/copyright ${CMAKE_BINARY_DIR}/linux/changelog.gz DESTINATION ${_doc})

set(CPACK_GENERATOR "DEB;RPM")
set(CPACK_PACKAGE_NAME kelvara)
set(CPACK_PACKAGE_VENDOR "Kelvara")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVARA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for every kind of document")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvara opens text, Markdown, code, pictures, PDFs, office documents,\n"
    "presentations, spreadsheets, eBooks, comics, video, audio, archives,\n"
    "notebooks, fonts, email, databases, 3D models and diagrams in one simple\n"
    "reader. Everything stays on the machine.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_FILE_NAME "kelvara-${PROJECT_VERSION}")

# Debian: library dependencies from dpkg-shlibdeps, plus the media plugins
# WebKit's player needs and what slide text measures against.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad, fonts-crosextra-carlito")

# RPM: library dependencies found by rpmbuild.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-proprietary")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_REQUIRES "gstreamer1-plugins-good, gstreamer1-plugin-libav")
set(CPACK_RPM_PACKAGE_SUGGESTS "gstreamer1-plugins-bad-free, google-carlito-fonts")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/applications /usr/share/metainfo /usr/share/icons /usr/share/icons/hicolor
    /usr/share/doc)

include(CPack)
