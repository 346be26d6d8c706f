# The Windows program's packages, built by `cmake --build --preset windows
# --target windows_package`:
#   sheetlark-<version>-windows-x64.zip        the program and WebView2Loader.dll
#   sheetlark-<version>-windows-x64-setup.exe  the NSIS installer
# The version is the project's (configured into version.nsh).

set(_windows_package_dir ${CMAKE_BINARY_DIR}/package)
set(_windows_stage ${_windows_package_dir}/Sheetlark)
file(MAKE_DIRECTORY ${_windows_package_dir})
set(SHEETLARK_WINDOWS_ZIP ${_windows_package_dir}/sheetlark-${PROJECT_VERSION}-windows-x64.zip)
set(SHEETLARK_WINDOWS_INSTALLER ${_windows_package_dir}/sheetlark-${PROJECT_VERSION}-windows-x64-setup.exe)
file(WRITE ${CMAKE_BINARY_DIR}/generated/version.nsh.in "!define VERSION \"@PROJECT_VERSION@\"\n")
configure_file(${CMAKE_BINARY_DIR}/generated/version.nsh.in ${CMAKE_BINARY_DIR}/generated/version.nsh @ONLY)

find_program(SHEETLARK_MAKENSIS makensis REQUIRED)

add_custom_command(
  OUTPUT ${SHEETLARK_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_windows_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_windows_stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:sheetlark> ${SHEETLARK_WEBVIEW2_LOADER_DLL} ${_windows_stage}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SHEETLARK_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${SHEETLARK_WINDOWS_ZIP} --format=zip Sheetlark
  WORKING_DIRECTORY ${_windows_package_dir}
  DEPENDS sheetlark ${SHEETLARK_WEBVIEW2_LOADER_DLL}
  COMMENT "Packing ${SHEETLARK_WINDOWS_ZIP}"
  VERBATIM)

add_custom_command(
  OUTPUT ${SHEETLARK_WINDOWS_INSTALLER}
  COMMAND ${SHEETLARK_MAKENSIS} -V2 -DSOURCE_DIR=${_windows_stage} -DOUTPUT_FILE=${SHEETLARK_WINDOWS_INSTALLER}
          -DVERSION_FILE=${CMAKE_BINARY_DIR}/generated/version.nsh ${PROJECT_SOURCE_DIR}/packaging/windows/sheetlark.nsi
  DEPENDS ${SHEETLARK_WINDOWS_ZIP} ${PROJECT_SOURCE_DIR}/packaging/windows/sheetlark.nsi
          ${CMAKE_BINARY_DIR}/generated/version.nsh
  COMMENT "Building the installer ${SHEETLARK_WINDOWS_INSTALLER}"
  VERBATIM)
add_custom_target(windows_package DEPENDS ${SHEETLARK_WINDOWS_ZIP} ${SHEETLARK_WINDOWS_INSTALLER})
