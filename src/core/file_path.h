// Paths of the user's files. A path crosses the command interface as UTF-8
// text; inside the core it is a std::filesystem::path made from that text
// through std::u8string. A path made from a narrow std::string is read in the
// system's ANSI code page on Windows, which turns every character outside that
// code page (a Japanese folder name on most systems) into '?' or garbage; the
// UTF-8 forms below are exact on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sheetlark {

// The path that the UTF-8 text `text` names.
std::filesystem::path path_from_utf8(std::string_view text);

// The UTF-8 text of `path`, for messages and for SQLite.
std::string utf8_from_path(const std::filesystem::path& path);

// The URI file name under which SQLite opens the file at `path`: "file:",
// an empty authority, then the absolute path with '/' separators,
// percent-encoded. SQLite then never takes any part of the name for a URI
// query or option ('?', '#', '%' in a folder name), on Windows a drive path
// becomes file:///C:/..., and a network path file:////server/share/...
std::string sqlite_file_uri(const std::filesystem::path& path);

}  // namespace sheetlark
