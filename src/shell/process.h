// What the process needs from its system before main reads the arguments.
// On Windows: the command line as UTF-8 (the C runtime would hand main the
// ANSI code page's reading of it), and for the switches that print (--serve,
// --help, --version, mistakes) the console the program was started from, with
// Ctrl+C and closing that console ending the browser mode cleanly. Elsewhere
// there is nothing to do.
#pragma once

namespace sheetlark {

#if defined(_WIN32)
void prepare_process(int& argc, char**& argv);
#else
inline void prepare_process(int&, char**&) {}
#endif

}  // namespace sheetlark
