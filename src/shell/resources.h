// The UI resources packed into the executable: a table of files keyed by
// absolute path, Brotli-compressed (or stored as they are, where the program
// carries no Brotli decoder) ("/index.html", "/assets/..."), the rule that
// maps a requested path to an entry, and the content type of each kind of
// file. Portable: no toolkit code here, so the rule can be tested alone.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sheetlark {

enum class Packing { brotli, stored };

struct PackedResource {
  std::string_view path;        // absolute, e.g. "/assets/index-3f2a.js"
  const char* data;             // a Brotli stream, or the file's bytes when stored
  std::size_t compressed_size;  // bytes at `data`
  std::size_t size;             // bytes after expansion
  Packing packing = Packing::brotli;
};

inline constexpr std::string_view kIndexPage = "/index.html";

// %XX escapes decoded (a broken one is kept as it stands); with
// `plus_is_space`, as in a query, '+' is a space.
std::string percent_decoded(std::string_view text, bool plus_is_space = false);

// The path part of a request target: query and fragment dropped, %XX escapes
// decoded, "/" prepended when missing.
std::string request_path(std::string_view target);

// First match wins: the path itself, the path + ".html", the path +
// "/index.html", then the index page. So client-side routes such as
// "/editor/sql" load the index page and its router takes over. Returns null
// only when the table has no index page either.
const PackedResource* find_resource(std::span<const PackedResource> table, std::string_view target);

Result<std::string> expand_resource(const PackedResource& resource);

// The Content-Type value for a file name, by its extension (case-insensitive);
// text kinds carry "; charset=utf-8".
std::string_view content_type_for(std::string_view path);

// The media type alone, without parameters.
std::string_view media_type_of(std::string_view content_type);

}  // namespace sheetlark
