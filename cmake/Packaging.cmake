# What `cmake --install` puts into the prefix, and the Debian package CPack
# makes of it (scripts/package.sh). The library's data is never part of it:
# it lives in the user's data folder, so removing the package leaves it.
include(GNUInstallDirs)

set(LIBRARY_APP_ID cn.songtao.Library)
set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS songtao-library RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop}/${LIBRARY_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${desktop}/${LIBRARY_APP_ID}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/${LIBRARY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${LIBRARY_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/${LIBRARY_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${desktop}/${LIBRARY_APP_ID}-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${LIBRARY_APP_ID}.png)
endforeach()

# Debian keeps manuals and changelogs compressed, without a name or a time in
# the gzip header (-n), so the same sources make the same package.
set(LIBRARY_PACKAGE_MAINTAINER "松涛竹韵图书管理系统维护组 <songtao-library@example.invalid>"
  CACHE STRING "Maintainer field of the Debian package")
execute_process(COMMAND date -u -R -d "${LIBRARY_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE LIBRARY_RELEASE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package ${PROJECT_SOURCE_DIR}/resources/package)
configure_file(${package}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(compressed)
foreach(pair "${desktop}/songtao-library.1|songtao-library.1.gz"
             "${CMAKE_CURRENT_BINARY_DIR}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${to}
    COMMAND gzip -9n -c ${from} > ${CMAKE_CURRENT_BINARY_DIR}/${to}
    DEPENDS ${from} VERBATIM)
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${to})
endforeach()
add_custom_target(package_documents ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/songtao-library.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/songtao-library)
install(FILES ${package}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${docdir})
# The warnings lintian still gives, each with its reason.
install(FILES ${package}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME songtao-library)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME songtao-library)
set(CPACK_PACKAGE_VENDOR "松涛竹韵")
set(CPACK_PACKAGE_VERSION ${LIBRARY_VERSION})
# Whoever hands the package on names themselves in LIBRARY_PACKAGE_MAINTAINER.
set(CPACK_PACKAGE_CONTACT "${LIBRARY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debugging information stays in the build; schools get the program.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "School library manager / 松涛竹韵图书管理系统")
# CPack puts the summary above it as the synopsis; an empty line separates
# paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Lending and returning books, the book catalogue and its search, the pupil
register, Excel import and export, backups and the yearly lending report,
for one school librarian on one computer. Includes a command line
(songtao-library(1)) for scripts and scheduled backups.

学校图书馆的借书、还书、图书目录与查询、读者登记、Excel 导入导出、
备份和年度借阅报表，供图书管理员在一台电脑上使用；另有命令行，
可用于脚本和定时备份。")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the program links name most of what it needs; the
# rest is loaded at run time: the X11 platform and SVG image plugins, the
# fonts of every character, Qt's Chinese standard buttons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, fonts-wqy-microhei, fonts-hanazono")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
