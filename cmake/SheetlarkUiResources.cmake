# Builds the UI with Vite and packs its output into a generated C++ source.
#
#   sheetlark_ui_resources(<out-var>)
#
# sets <out-var> to the generated source, which defines packed_ui_resources().
# With SHEETLARK_UI_DIST set to a prebuilt folder, that folder is packed as it
# is and Node is not needed.
#
# The chain: npm ci (only when node_modules is missing or older than the lock
# file) -> vite build into ${CMAKE_BINARY_DIR}/ui-dist (again whenever a file of
# the UI changes) -> pack_resources -> ui_resources.cpp. Everything generated
# stays in the build folder.
#
# In a cross build (Windows) the chain runs on the build machine: pack_resources
# is compiled with the host's compiler, and the files are packed stored rather
# than Brotli-compressed, since the Windows program carries no Brotli decoder.

set(SHEETLARK_UI_DIST "" CACHE PATH "Prebuilt UI folder to pack instead of running the Vite build")

set(_sheetlark_ui_cmake_dir ${CMAKE_CURRENT_LIST_DIR})

function(sheetlark_ui_resources out_var)
  if(CMAKE_CROSSCOMPILING)
    find_program(SHEETLARK_HOST_CXX NAMES c++ g++ REQUIRED)
    set(pack_tool ${CMAKE_BINARY_DIR}/host/pack_resources)
    set(pack_mode --stored)
    add_custom_command(
      OUTPUT ${pack_tool}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${SHEETLARK_HOST_CXX} -std=c++20 -O2 -o ${pack_tool}
              ${PROJECT_SOURCE_DIR}/scripts/pack_resources.cpp -lbrotlienc -pthread
      DEPENDS ${PROJECT_SOURCE_DIR}/scripts/pack_resources.cpp
      COMMENT "Building pack_resources for the build machine"
      VERBATIM)
  else()
    pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
    add_executable(pack_resources ${PROJECT_SOURCE_DIR}/scripts/pack_resources.cpp)
    target_link_libraries(pack_resources PRIVATE PkgConfig::BROTLIENC Threads::Threads)
    set(pack_tool pack_resources)
    set(pack_mode)
  endif()

  set(generated ${CMAKE_BINARY_DIR}/generated/ui_resources.cpp)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated ${CMAKE_BINARY_DIR}/stamps)

  if(SHEETLARK_UI_DIST)
    get_filename_component(dist ${SHEETLARK_UI_DIST} ABSOLUTE)
    if(NOT IS_DIRECTORY ${dist})
      message(FATAL_ERROR "SHEETLARK_UI_DIST=${SHEETLARK_UI_DIST} is not a folder")
    endif()
    file(GLOB_RECURSE dist_files CONFIGURE_DEPENDS ${dist}/*)
    set(dist_depends ${dist_files})
  else()
    find_program(SHEETLARK_NPM npm REQUIRED)
    find_program(SHEETLARK_NPX npx REQUIRED)
    set(root ${PROJECT_SOURCE_DIR})
    set(dist ${CMAKE_BINARY_DIR}/ui-dist)

    # npm ci wipes node_modules; the check runs it only when the installed
    # tree is missing or older than the lock file, so a tree that is already
    # current (installed by another build folder) is left alone.
    set(npm_stamp ${CMAKE_BINARY_DIR}/stamps/npm-ci.stamp)
    add_custom_command(
      OUTPUT ${npm_stamp}
      COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DNPM=${SHEETLARK_NPM} -DSTAMP=${npm_stamp}
              -P ${_sheetlark_ui_cmake_dir}/npm_ci_if_stale.cmake
      DEPENDS ${root}/package-lock.json ${root}/package.json ${_sheetlark_ui_cmake_dir}/npm_ci_if_stale.cmake
      COMMENT "Checking the UI's Node packages"
      VERBATIM)

    file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS ${root}/ui/* ${root}/resources/*)
    # The index page's title names the project version; this file changes only
    # when the version does, so other edits of CMakeLists.txt rebuild no UI.
    set(version_stamp ${CMAKE_BINARY_DIR}/stamps/project-version.txt)
    file(CONFIGURE OUTPUT ${version_stamp} CONTENT "${PROJECT_VERSION}\n")
    set(vite_stamp ${CMAKE_BINARY_DIR}/stamps/ui-dist.stamp)
    add_custom_command(
      OUTPUT ${vite_stamp}
      COMMAND ${SHEETLARK_NPX} --no-install vite build --outDir ${dist} --emptyOutDir --logLevel warn
      COMMAND ${CMAKE_COMMAND} -E touch ${vite_stamp}
      WORKING_DIRECTORY ${root}
      DEPENDS ${npm_stamp} ${ui_sources} ${root}/package.json ${root}/vite.config.ts
              ${version_stamp} ${root}/scripts/project_version.mjs
      COMMENT "Building the UI with Vite"
      VERBATIM)
    set(dist_depends ${vite_stamp})
  endif()

  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${pack_tool} ${pack_mode} ${dist} ${generated}
    DEPENDS ${pack_tool} ${dist_depends}
    COMMENT "Packing the UI resources"
    VERBATIM)

  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
