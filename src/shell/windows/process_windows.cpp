#include "shell/process.h"

// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <shellapi.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/windows/wide_text.h"

namespace sheetlark {

namespace {

// The arguments as UTF-8, alive for the whole run (main keeps pointers).
std::vector<std::string>& utf8_arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::vector<char*>& argument_pointers() {
  static std::vector<char*> pointers;
  return pointers;
}

// The window mode must not tie itself to a console: closing that console
// would end the program with it. Only the switches that print attach.
bool prints_to_console(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return false;
  const std::string_view first = arguments[1];
  return first.starts_with("--") && first != "--" && first != "--automation";
}

bool has_standard_output() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
}

// Closing the console (or logging off) ends the process once the handler
// returns; raising SIGTERM lets the browser mode's server stop as it does on
// Ctrl+C, and the handler waits while main ends the process. Ctrl+C and
// Ctrl+Break are left to the C runtime, which raises SIGINT.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      std::raise(SIGTERM);
      Sleep(5000);
      return TRUE;
    default: return FALSE;
  }
}

void attach_parent_console() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace

void prepare_process(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    std::vector<std::string>& arguments = utf8_arguments();
    for (int i = 0; i < count; ++i) arguments.push_back(win::utf8_from_wide(wide[i]));
    LocalFree(wide);
    std::vector<char*>& pointers = argument_pointers();
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
  }
  // Started from a console without redirection, a program built for the
  // window subsystem has no standard output; started by another program
  // (or a script) with pipes, it has them and keeps them.
  if (prints_to_console(utf8_arguments()) && !has_standard_output()) attach_parent_console();
}

}  // namespace sheetlark
