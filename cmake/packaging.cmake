# Installation and the Debian and RPM packages (cpack -G DEB / RPM): the
# program, its desktop entry, the hicolor icons, the AppStream metainfo, the
# manual page and the documents (copyright, third-party notices, changelog).

include(GNUInstallDirs)

set(KELVARA_PACKAGE_MAINTAINER "Kelvara Developers <packages@kelvara.app>" CACHE STRING
    "Maintainer line of the packages")
set(KELVARA_HOMEPAGE "https://kelvara.app" CACHE STRING "Homepage named by the packages")
set(KELVARA_RELEASE_DATE "2026-12-16" CACHE STRING
    "Release date (YYYY-MM-DD) of the changelog, the metainfo and the manual page")

if(NOT KELVARA_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "KELVARA_RELEASE_DATE must be YYYY-MM-DD, not '${KELVARA_RELEASE_DATE}'")
endif()
# The changelog's RFC 2822 date: the weekday by Sakamoto's rule.
math(EXPR _y "${CMAKE_MATCH_1}")
math(EXPR _m "${CMAKE_MATCH_2}")
math(EXPR _d "${CMAKE_MATCH_3}")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR _mi "${_m} - 1")
list(GET _offsets ${_mi} _t)
if(_m LESS 3)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _dow "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_t} + ${_d}) % 7")
set(_days Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _days ${_dow} _dayname)
list(GET _months ${_mi} _monthname)
set(KELVARA_RELEASE_DATE_RFC2822 "${_dayname}, ${CMAKE_MATCH_3} ${_monthname} ${CMAKE_MATCH_1} 12:00:00 +0000")

install(TARGETS kelvara RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES linux/kelvara.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(linux/com.dornwick.kelvara.metainfo.xml
               ${CMAKE_BINARY_DIR}/linux/com.dornwick.kelvara.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/linux/com.dornwick.kelvara.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Size folder and source file of each hicolor icon; the bundle takes the same.
set(KELVARA_ICONS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
foreach(icon IN LISTS KELVARA_ICONS)
  string(REPLACE ":" ";" parts "${icon}")
  list(GET parts 0 size)
  list(GET parts 1 file)
  install(FILES icons/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME kelvara.png)
endforeach()

# The manual page and Debian's changelog, compressed.
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/kelvara)
configure_file(linux/kelvara.1.in ${CMAKE_BINARY_DIR}/linux/kelvara.1 @ONLY)
configure_file(linux/changelog.in ${CMAKE_BINARY_DIR}/linux/changelog @ONLY)
foreach(name IN ITEMS changelog kelvara.1)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/linux/${name}.gz
    COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/linux/${name} > ${CMAKE_BINARY_DIR}/linux/${name}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/linux/${name}
    VERBATIM)
endforeach()
add_custom_target(kelvara_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/linux/changelog.gz
                                                ${CMAKE_BINARY_DIR}/linux/kelvara.1.gz)
install(FILES linux/copyright ${CMAKE_BINARY_DIR}/linux/changelog.gz DESTINATION ${_doc})
install(FILES ${CMAKE_BINARY_DIR}/linux/kelvara.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Third-party notices: the page's production dependency tree, listed with each
# package's licence text by generate-license-file (a dev dependency of the
# page, run offline from node_modules), after what the program compiles in
# beside it (linux/native-notices.txt, linux/notices.cmake).
set(KELVARA_NOTICES ${CMAKE_BINARY_DIR}/linux/THIRD-PARTY-NOTICES)
set(_page_dir ${CMAKE_SOURCE_DIR}/page)
if(KELVARA_PAGE_DIST STREQUAL "" OR EXISTS ${_page_dir}/node_modules/generate-license-file)
  find_program(KELVARA_NPM npm REQUIRED)
  add_custom_command(
    OUTPUT ${KELVARA_NOTICES}
    COMMAND "${KELVARA_NPM}" exec --no -- generate-license-file --config
            ${CMAKE_SOURCE_DIR}/linux/notices.glf.json --input package.json --output
            ${CMAKE_BINARY_DIR}/linux/npm-notices.txt --overwrite --ci --eol lf
    COMMAND ${CMAKE_COMMAND} -DPAGE=${_page_dir} -DNATIVE=${CMAKE_SOURCE_DIR}/linux/native-notices.txt
            -DLIST=${CMAKE_BINARY_DIR}/linux/npm-notices.txt -DOUT=${KELVARA_NOTICES} -P
            ${CMAKE_SOURCE_DIR}/linux/notices.cmake
    DEPENDS ${_page_dir}/package.json ${_page_dir}/package-lock.json ${CMAKE_SOURCE_DIR}/linux/notices.glf.json
            ${CMAKE_SOURCE_DIR}/linux/native-notices.txt ${CMAKE_SOURCE_DIR}/linux/notices.cmake
    WORKING_DIRECTORY ${_page_dir}
    COMMENT "Listing the third-party notices"
    VERBATIM)
  add_custom_target(kelvara_third_party_notices ALL DEPENDS ${KELVARA_NOTICES})
  if(TARGET kelvara_page)
    # npm ci runs there first.
    add_dependencies(kelvara_third_party_notices kelvara_page)
  endif()
  install(FILES ${KELVARA_NOTICES} DESTINATION ${_doc})
else()
  message(WARNING "page/node_modules is missing: the packages go without THIRD-PARTY-NOTICES")
endif()

set(CPACK_GENERATOR "DEB;RPM")
set(CPACK_PACKAGE_NAME kelvara)
set(CPACK_PACKAGE_VENDOR "Kelvara")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVARA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KELVARA_HOMEPAGE}")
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
# Settings cpack looks up when it runs (linux/cpack-project.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/linux/cpack-project.cmake)

# Metric-compatible fonts for the faces office documents name (Arial, Times
# New Roman, Courier New; Calibri; Cambria), so pages keep their line breaks.
set(_deb_fonts "fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea")
set(_rpm_fonts "liberation-sans-fonts, liberation-serif-fonts, liberation-mono-fonts, "
               "google-carlito-fonts, google-crosextra-caladea-fonts")
string(REPLACE ";" "" _rpm_fonts "${_rpm_fonts}")

# Debian: library dependencies from dpkg-shlibdeps, plus the media plugins
# WebKit's player needs and the fonts above.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad, ${_deb_fonts}")

# RPM: library dependencies found by rpmbuild. Not relocatable: the desktop
# entry runs the program by name from /usr/bin. The hicolor folders belong to
# the icon theme's package, the others named here to the filesystem's.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-proprietary")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
set(CPACK_RPM_PACKAGE_URL "${KELVARA_HOMEPAGE}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
# Debian's libcurl versions its symbols (CURL_OPENSSL_4), Fedora's does not:
# only the soname is required.
set(CPACK_RPM_SPEC_MORE_DEFINE "%global __requires_exclude ^libcurl[.]so[.]4[(]CURL_")
set(CPACK_RPM_PACKAGE_REQUIRES "gstreamer1-plugins-good, gstreamer1-plugin-libav, hicolor-icon-theme")
set(CPACK_RPM_PACKAGE_SUGGESTS "gstreamer1-plugins-bad-free, ${_rpm_fonts}")
set(_rpm_dirs /usr/share/applications /usr/share/metainfo /usr/share/doc /usr/share/man
    /usr/share/man/man1 /usr/share/icons /usr/share/icons/hicolor)
foreach(icon IN LISTS KELVARA_ICONS)
  string(REPLACE ":" ";" parts "${icon}")
  list(GET parts 0 size)
  list(APPEND _rpm_dirs /usr/share/icons/hicolor/${size} /usr/share/icons/hicolor/${size}/apps)
endforeach()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${_rpm_dirs})

include(CPack)
