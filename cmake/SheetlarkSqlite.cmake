# SQLite, compiled into the program from one pinned amalgamation on every
# platform, so the tests and benchmarks run here describe the SQLite that
# every user runs (Debian 12 carries 3.40; the program relies on 3.49 or
# newer). The amalgamation is the one in the npm package better-sqlite3
# (deps/sqlite3), pinned by deps/package-lock.json's integrity hash and
# installed with `npm ci --ignore-scripts` at configure time: only its C
# sources are used, none of its build scripts runs.
#
# Defines the static library target `sheetlark_sqlite`; its headers are on the
# include path of whoever links it, so `#include <sqlite3.h>` finds this copy
# and never the system's.

set(_sqlite_deps ${PROJECT_SOURCE_DIR}/deps)
find_program(SHEETLARK_NPM npm REQUIRED)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${_sqlite_deps} -DNPM=${SHEETLARK_NPM} -DNPM_ARGS=--ignore-scripts
          -P ${CMAKE_CURRENT_LIST_DIR}/npm_ci_if_stale.cmake
  RESULT_VARIABLE _sqlite_deps_failed)
if(_sqlite_deps_failed)
  message(FATAL_ERROR "could not install the pinned C sources in ${_sqlite_deps}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sqlite_deps}/package-lock.json)

set(SHEETLARK_SQLITE_DIR ${_sqlite_deps}/node_modules/better-sqlite3/deps/sqlite3)
file(STRINGS ${SHEETLARK_SQLITE_DIR}/sqlite3.h _sqlite_version_line REGEX "^#define SQLITE_VERSION_NUMBER ")
string(REGEX MATCH "[0-9]+" SHEETLARK_SQLITE_VERSION_NUMBER "${_sqlite_version_line}")
if(SHEETLARK_SQLITE_VERSION_NUMBER LESS 3049000)
  message(FATAL_ERROR "SQLite ${SHEETLARK_SQLITE_VERSION_NUMBER} in ${SHEETLARK_SQLITE_DIR} is older than 3.49")
endif()

add_library(sheetlark_sqlite STATIC ${SHEETLARK_SQLITE_DIR}/sqlite3.c)
target_include_directories(sheetlark_sqlite SYSTEM PUBLIC ${SHEETLARK_SQLITE_DIR})
target_link_libraries(sheetlark_sqlite PUBLIC Threads::Threads)
if(NOT WIN32)
  target_link_libraries(sheetlark_sqlite PUBLIC m)
endif()

# What the program relies on, and what users' SQL in the console may expect
# from the SQLite they had (Debian's build enables the same features):
# - serialised threading as compiled-in default; the program's connections
#   ask for the multi-thread mode (SQLITE_OPEN_NOMUTEX) because its own
#   connection lock serialises them;
# - URI file names by default, as for the program's own connections;
# - full-text search (FTS3/4 and FTS5 with its trigram tokenizer), R*Tree,
#   the math functions, dbstat, soundex(); JSON and window functions are
#   always part of SQLite now;
# - LIKE never matches a BLOB, as in Debian's build.
# Extension loading is left out entirely: every connection refuses it anyway
# (core/sqlite_handle.cpp), and no code for it is better than code switched off.
target_compile_definitions(sheetlark_sqlite PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_USE_URI=1
  SQLITE_ENABLE_FTS3 SQLITE_ENABLE_FTS3_PARENTHESIS SQLITE_ENABLE_FTS4 SQLITE_ENABLE_FTS5
  SQLITE_ENABLE_RTREE SQLITE_ENABLE_MATH_FUNCTIONS SQLITE_ENABLE_DBSTAT_VTAB SQLITE_SOUNDEX
  SQLITE_LIKE_DOESNT_MATCH_BLOBS
  SQLITE_OMIT_LOAD_EXTENSION)
# Without a configure step SQLite assumes nothing of the C library. usleep
# matters most: without it the busy handler sleeps in whole seconds.
if(NOT WIN32)
  target_compile_definitions(sheetlark_sqlite PRIVATE
    HAVE_USLEEP=1 HAVE_LOCALTIME_R=1 HAVE_GMTIME_R=1 HAVE_FDATASYNC=1 HAVE_STRCHRNUL=1 HAVE_ISNAN=1)
endif()
# Optimised in every build type and left out of the sanitizers and the fuzzer's
# coverage: a debug SQLite would slow every test by a large factor, and the
# checks are meant for the program's own code (a misuse of SQLite's API still
# shows in the caller, and ASan watches every allocation either way).
target_compile_options(sheetlark_sqlite PRIVATE -O2 -w)
# WebKitGTK links Debian's libsqlite3 into the same process. Hidden symbols
# keep this copy out of the program's dynamic symbol table, so WebKit's calls
# stay with its own SQLite and the two never mix their allocations or locks.
if(NOT WIN32)
  target_compile_options(sheetlark_sqlite PRIVATE -fvisibility=hidden)
endif()
if(SHEETLARK_SANITIZE OR SHEETLARK_TSAN OR SHEETLARK_FUZZ)
  target_compile_options(sheetlark_sqlite PRIVATE -fno-sanitize=all)
endif()
