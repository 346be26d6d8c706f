// UTF-8 lines. A well-formed line, by far the common case, is validated and
// then copied in one piece; only a line with a malformed sequence is rebuilt
// step by step, each maximal subpart becoming one U+FFFD.
#include <cstring>

#include "text/ascii_run.h"
#include "text/decoders.h"
#include "text/utf8_sequence.h"

namespace sheetlark::text {

std::size_t utf8_well_formed_prefix(std::string_view bytes) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = begin + bytes.size();
  const unsigned char* p = begin;
  while (p < end) {
    p += ascii_run_length(p, end);
    if (p == end) break;
    const Utf8Step step = read_utf8(p, end);
    if (step.code_point >= utf8_malformed) break;
    p += step.length;
  }
  return static_cast<std::size_t>(p - begin);
}

void decode_utf8(std::string_view bytes, std::string& out) {
  const std::size_t valid = utf8_well_formed_prefix(bytes);
  if (valid == bytes.size()) {
    out.assign(bytes);
    return;
  }
  // Each remaining byte yields at most one U+FFFD (3 bytes).
  out.resize(valid + 3 * (bytes.size() - valid));
  char* w = out.data();
  std::memcpy(w, bytes.data(), valid);
  w += valid;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + valid;
  const auto* end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
  while (p < end) {
    const Utf8Step step = read_utf8(p, end);
    if (step.code_point >= utf8_malformed) {
      w = write_utf8(w, replacement_character);
    } else {
      // Well-formed sequences are copied as they are.
      std::memcpy(w, p, step.length);
      w += step.length;
    }
    p += step.length;
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
}

}  // namespace sheetlark::text
