/*
 * Maps a request target to a packed UI entry, expands that entry and names its content type.
 * request_path drops the query and fragment and decodes escapes. find_resource then tries up to
 * three exact paths by linear search before it falls back to the index page. expand_resource
 * either copies stored bytes or decodes Brotli in one pass into a buffer of the recorded size;
 * whether it can decode depends on the build. The content-type helpers work on text alone.
 */
#include "shell/resources.h"

#if SHEETLARK_RESOURCES_BROTLI
#include <brotli/decode.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace sheetlark {

namespace {

// Returns -1 for any other character, which lets the caller keep a broken escape as it stands.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first entry whose whole path is equal wins; null means there is no such entry.
const PackedResource* find_exact(std::span<const PackedResource> table, std::string_view path) {
  auto it = std::find_if(table.begin(), table.end(), [&](const PackedResource& r) { return r.path == path; });
  return it == table.end() ? nullptr : &*it;
}

struct KindByExtension {
  std::string_view extension;
  std::string_view content_type;
};

// The extensions are lower case because content_type_for lowercases before it compares.
constexpr std::array kKinds{
    KindByExtension{"html", "text/html; charset=utf-8"},
    KindByExtension{"htm", "text/html; charset=utf-8"},
    KindByExtension{"js", "text/javascript; charset=utf-8"},
    KindByExtension{"mjs", "text/javascript; charset=utf-8"},
    KindByExtension{"css", "text/css; charset=utf-8"},
    KindByExtension{"json", "application/json"},
    KindByExtension{"map", "application/json"},
    KindByExtension{"txt", "text/plain; charset=utf-8"},
    KindByExtension{"svg", "image/svg+xml"},
    KindByExtension{"png", "image/png"},
    KindByExtension{"jpg", "image/jpeg"},
    KindByExtension{"jpeg", "image/jpeg"},
    KindByExtension{"gif", "image/gif"},
    KindByExtension{"webp", "image/webp"},
    KindByExtension{"ico", "image/x-icon"},
    KindByExtension{"woff", "font/woff"},
    KindByExtension{"woff2", "font/woff2"},
    KindByExtension{"ttf", "font/ttf"},
    KindByExtension{"otf", "font/otf"},
    KindByExtension{"wasm", "application/wasm"},
};

constexpr std::string_view kUnknownKind = "application/octet-stream";

}  // namespace

std::string percent_decoded(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after '%': "%41" gives "A", while "%zz" or a lone "%4" at the
    // end is copied as it stands. Decoded bytes are not scanned again, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    // Only a literal '+' becomes a space; "%2B" was decoded above and stays '+'.
    out.push_back(plus_is_space && text[i] == '+' ? ' ' : text[i]);
  }
  return out;
}

std::string request_path(std::string_view target) {
  std::size_t end = target.find_first_of("?#");
  if (end != std::string_view::npos) target = target.substr(0, end);
  std::string path = percent_decoded(target);
  // The result is never empty, which find_resource relies on when it calls back(): "" becomes "/"
  // and "a/b" becomes "/a/b".
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

const PackedResource* find_resource(std::span<const PackedResource> table, std::string_view target) {
  const std::string path = request_path(target);
  // A trailing slash names a folder: "/vs/" is looked up as "/vs/index.html".
  const std::string folder = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  // For "/" the folder text is empty, so "/" and ".html" are skipped and "/index.html" is tried.
  // For "/vs/" the candidates are "/vs/", "/vs.html" and "/vs/index.html".
  for (const std::string& candidate : {path, folder + ".html", folder + "/index.html"}) {
    if (candidate == "/" || candidate == ".html") continue;
    if (const PackedResource* found = find_exact(table, candidate)) return found;
  }
  return find_exact(table, kIndexPage);
}

Result<std::string> expand_resource(const PackedResource& resource) {
  // A stored entry is copied straight from `data`, so its two sizes must be equal.
  if (resource.packing == Packing::stored) {
    if (resource.compressed_size != resource.size) {
      return Error(ErrorKind::internal, "damaged resource " + std::string(resource.path));
    }
    return std::string(resource.data, resource.size);
  }
#if SHEETLARK_RESOURCES_BROTLI
  // The buffer has exactly the recorded size. Any result other than success, or a written count
  // that differs from that size, is reported as a damaged resource.
  std::string out(resource.size, '\0');
  std::size_t expanded = resource.size;
  BrotliDecoderResult result =
      BrotliDecoderDecompress(resource.compressed_size, reinterpret_cast<const uint8_t*>(resource.data), &expanded,
                              reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || expanded != resource.size) {
    return Error(ErrorKind::internal, "damaged resource " + std::string(resource.path));
  }
  return out;
#else
  // Lookup still finds a compressed entry in this build; the failure only comes here.
  return Error(ErrorKind::internal, "resource " + std::string(resource.path) +
                                        " is compressed, and this program "
                                        "carries no Brotli decoder");
#endif
}

std::string_view content_type_for(std::string_view path) {
  // The extension comes from the last segment only, so "/v1.2/readme" has none and maps to
  // octet-stream, while "/a/B.JS" maps to JavaScript.
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return kUnknownKind;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const KindByExtension& kind : kKinds) {
    if (kind.extension == extension) return kind.content_type;
  }
  return kUnknownKind;
}

// "text/html; charset=utf-8" gives "text/html". With no ';', find returns npos and the whole text
// is kept.
std::string_view media_type_of(std::string_view content_type) { return content_type.substr(0, content_type.find(';')); }

}  // namespace sheetlark
