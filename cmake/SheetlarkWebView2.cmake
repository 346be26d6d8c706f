# The WebView2 SDK for the Windows program: its headers and WebView2Loader.dll,
# restored from NuGet with the .NET SDK by the small project in deps/webview2
# (version pinned there, content hash pinned by its packages.lock.json).
# The restore runs at configure time, only when the package is not there yet,
# into the build folder; nothing restored lands in the checkout.
#
# Sets SHEETLARK_WEBVIEW2_INCLUDE and SHEETLARK_WEBVIEW2_LOADER_DLL (x64).

set(_webview2_project ${PROJECT_SOURCE_DIR}/deps/webview2/WebView2.csproj)
file(READ ${_webview2_project} _webview2_text)
if(NOT _webview2_text MATCHES "Include=\"Microsoft.Web.WebView2\" Version=\"\\[([0-9.]+)\\]\"")
  message(FATAL_ERROR "${_webview2_project} names no exact Microsoft.Web.WebView2 version")
endif()
set(SHEETLARK_WEBVIEW2_VERSION ${CMAKE_MATCH_1})

set(_webview2_packages ${CMAKE_BINARY_DIR}/nuget)
set(_webview2_root ${_webview2_packages}/microsoft.web.webview2/${SHEETLARK_WEBVIEW2_VERSION}/build/native)
if(NOT EXISTS ${_webview2_root}/include/WebView2.h)
  find_program(SHEETLARK_DOTNET dotnet REQUIRED)
  # dotnet writes its working files beside the project: restore a copy in the
  # build folder. --locked-mode refuses a package whose hash differs from the
  # lock file's.
  set(_webview2_work ${CMAKE_BINARY_DIR}/webview2-restore)
  file(MAKE_DIRECTORY ${_webview2_work})
  file(COPY ${_webview2_project} ${PROJECT_SOURCE_DIR}/deps/webview2/packages.lock.json DESTINATION ${_webview2_work})
  message(STATUS "Restoring Microsoft.Web.WebView2 ${SHEETLARK_WEBVIEW2_VERSION} from NuGet")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
            ${SHEETLARK_DOTNET} restore ${_webview2_work}/WebView2.csproj --locked-mode
            --packages ${_webview2_packages} --verbosity quiet
    RESULT_VARIABLE _webview2_status)
  if(NOT _webview2_status EQUAL 0 OR NOT EXISTS ${_webview2_root}/include/WebView2.h)
    message(FATAL_ERROR "dotnet restore of Microsoft.Web.WebView2 ${SHEETLARK_WEBVIEW2_VERSION} failed")
  endif()
endif()

set(SHEETLARK_WEBVIEW2_INCLUDE ${_webview2_root}/include)
set(SHEETLARK_WEBVIEW2_LOADER_DLL ${_webview2_root}/x64/WebView2Loader.dll)
