# Cross-compiles for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix); the windows preset uses it.
#
# - The -posix compilers: their libstdc++ has std::thread and std::mutex.
# - Plain -static: the separate -static-libgcc/-static-libstdc++ still leave a
#   dependency on libwinpthread-1.dll; with -static the programs need only
#   what Windows itself has.
# - Libraries, headers and CMake packages are looked for under the MinGW
#   root only, and pkg-config searches no folder of the host, so nothing built
#   for Linux can slip into a Windows program.
# - Test programs run under Wine (CTest's cross-compiling emulator).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SHEETLARK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SHEETLARK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SHEETLARK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SHEETLARK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SHEETLARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/${SHEETLARK_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
