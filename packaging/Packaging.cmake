# Desktop integration and the Debian package. Included from the top-level CMakeLists.txt after
# every target is defined.
#
#   cmake --install BUILD --prefix /usr --component Runtime   the program, its desktop entry,
#                                                           icons and AppStream metainfo
#   cpack --config BUILD/CPackConfig.cmake -G DEB            derivplot_VERSION_ARCH.deb
#
# The package's dependencies are the shared libraries the program links, as dpkg-shlibdeps finds
# them, and the fonts it draws with, which no library names.

if(NOT TARGET derivplot)
  return()
endif()

include(GNUInstallDirs)

set(DERIVPLOT_HOMEPAGE "https://derivplot.example" CACHE STRING
  "Project home page; the AppStream screenshot is its docs/screenshot.png")
set(DERIVPLOT_MAINTAINER "derivplot developers <derivplot@derivplot.example>" CACHE STRING
  "Maintainer of the Debian package: name <address>")

configure_file(${CMAKE_CURRENT_LIST_DIR}/derivplot.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/packaging/${DERIVPLOT_APP_ID}.metainfo.xml @ONLY)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/derivplot.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  RENAME ${DERIVPLOT_APP_ID}.desktop
  COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/app/derivplot.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
  COMPONENT Runtime)
foreach(size IN LISTS DERIVPLOT_ICON_SIZES)
  install(FILES ${PROJECT_BINARY_DIR}/app/icons/${size}x${size}/derivplot.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    COMPONENT Runtime)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/app/derivplot.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT Runtime)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${DERIVPLOT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT Runtime)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT Runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME derivplot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${DERIVPLOT_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL Runtime)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DERIVPLOT_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Draws y = e^sin(2x) and its derivative on one chart over -pi..pi. Each press of its button\n\
samples both functions at 629 points and adds them to the chart. From the command line it\n\
writes the chart as PNG, SVG or PDF, or the samples as CSV, without a window.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Arial and MS Sans Serif text is drawn in Liberation Sans; Qt loads fonts through
# fontconfig at run time, so no linked library brings them in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Where only a Wayland display is there (no XWayland), Qt needs its Wayland platform plugin; Qt's
# own texts (file dialog, message box buttons) in the user's language come with Qt's
# translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# Source packages are made from the repository, not by CPack.
set(CPACK_SOURCE_GENERATOR "")

include(CPack)
