// WebView2.h includes "EventToken.h"; MinGW-w64 ships the same declarations
// as <eventtoken.h>, and its file system spells names exactly.
#pragma once
#include <eventtoken.h>
