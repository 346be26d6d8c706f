# Installs Sheetlark as a Linux desktop program and describes the Debian
# package that CPack makes from that installation (scripts/package.sh):
#
#   bin/sheetlark                               the program
#   share/applications/<id>.desktop             menu entry, "Open with" for CSV files
#   share/metainfo/<id>.metainfo.xml            description for software centres
#   share/icons/hicolor/scalable/apps/<id>.svg  the icon, and PNG renderings of it
#   share/icons/hicolor/<n>x<n>/apps/<id>.png   at the sizes menus and docks ask for
#   share/man/man1/sheetlark.1.gz, share/doc/sheetlark/{copyright,changelog.gz}
#
# <id> is the program's reverse-domain identifier (also in src/shell/shell.h).
# The menu entry's StartupWMClass is the window's WM_CLASS ("sheetlark", from
# the program's name), which ties a running window to its menu entry.
#
# The package's dependencies come from the libraries the program links
# (dpkg-shlibdeps), so the program is linked with --as-needed (Debian's GCC
# adds it, other toolchains do not): a library that pkg-config names but the
# program never calls becomes no dependency. -z now resolves every symbol at
# start, so the whole relocation table can be made read-only.

include(GNUInstallDirs)

set(SHEETLARK_APP_ID app.sheetlark.Sheetlark)
set(SHEETLARK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_packaging_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(_packaging_out ${CMAKE_BINARY_DIR}/packaging)

find_program(SHEETLARK_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SHEETLARK_GZIP gzip REQUIRED)

target_link_options(sheetlark PRIVATE LINKER:--as-needed LINKER:-z,now)

configure_file(${_packaging_dir}/sheetlark.desktop.in ${_packaging_out}/${SHEETLARK_APP_ID}.desktop @ONLY)
configure_file(${_packaging_dir}/sheetlark.metainfo.xml.in ${_packaging_out}/${SHEETLARK_APP_ID}.metainfo.xml @ONLY)
configure_file(${_packaging_dir}/sheetlark.1.in ${_packaging_out}/sheetlark.1 @ONLY)

# The PNG icons are drawn from the SVG at build time, so they cannot drift from it.
set(_icon_svg ${PROJECT_SOURCE_DIR}/resources/icons/sheetlark.svg)
set(_generated)
foreach(size ${SHEETLARK_ICON_SIZES})
  set(png ${_packaging_out}/icons/${size}x${size}/${SHEETLARK_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_packaging_out}/icons/${size}x${size}
    COMMAND ${SHEETLARK_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${_icon_svg}
    DEPENDS ${_icon_svg}
    VERBATIM)
  list(APPEND _generated ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian keeps manual pages and changelogs gzip-compressed; -n leaves the
# name and time out of the archive, so the package builds the same each time.
foreach(doc sheetlark.1 changelog)
  if(doc STREQUAL "changelog")
    set(source ${_packaging_dir}/changelog)
  else()
    set(source ${_packaging_out}/${doc})
  endif()
  add_custom_command(
    OUTPUT ${_packaging_out}/${doc}.gz
    COMMAND ${SHEETLARK_GZIP} -9 -n -c ${source} > ${_packaging_out}/${doc}.gz
    DEPENDS ${source})
  list(APPEND _generated ${_packaging_out}/${doc}.gz)
endforeach()
add_custom_target(sheetlark_desktop_files ALL DEPENDS ${_generated})

install(TARGETS sheetlark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging_out}/${SHEETLARK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging_out}/${SHEETLARK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${SHEETLARK_APP_ID}.svg)
install(FILES ${_packaging_out}/sheetlark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_packaging_dir}/copyright ${_packaging_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sheetlark)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sheetlark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Sheetlark developers")
set(CPACK_PACKAGE_CONTACT "Sheetlark developers <developers@sheetlark.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and editor for large CSV files")
# The synopsis above is the Description's first line; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION "Sheetlark opens CSV files of millions of rows in UTF-8, UTF-16, Shift_JIS
or EUC-JP, each as a sheet of its own. Page through a sheet, sort and filter
it, fix cells, run SQL over the open sheets and write a sheet back in the
encoding the next tool expects. Its user interface is in Japanese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every text of the program is Japanese, and a desktop without a Japanese font
# draws it as empty boxes; no library dependency brings one in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
