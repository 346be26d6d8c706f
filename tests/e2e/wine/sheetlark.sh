#!/bin/sh
# The Windows program under Wine, started like the Linux one: the end-to-end
# harness points SHEETLARK_BINARY here (scripts/test_windows.sh sets
# SHEETLARK_WINDOWS_EXE and the Wine prefix). exec keeps one process, so the
# harness ends the program by its PID.
exec wine "${SHEETLARK_WINDOWS_EXE:?the Windows program to run}" "$@"
