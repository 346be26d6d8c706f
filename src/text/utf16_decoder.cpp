// UTF-16LE and UTF-16BE lines (the WHATWG shared UTF-16 decoder). A lone
// surrogate becomes U+FFFD, and so does an odd final byte or a lead surrogate
// cut off by the end of the line.
#include <cstdint>

#include "text/decoders.h"
#include "text/utf8_sequence.h"

namespace sheetlark::text {

void decode_utf16(std::string_view bytes, bool big_endian, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t unit_count = bytes.size() / 2;
  const bool odd_byte = bytes.size() % 2 != 0;
  // A code unit gives at most 3 bytes of UTF-8 (a surrogate pair 4 for 2
  // units), plus one U+FFFD for a dangling end.
  out.resize(unit_count * 3 + 3);
  char* w = out.data();
  auto unit_at = [&](std::size_t i) -> char32_t {
    const unsigned char a = p[2 * i];
    const unsigned char b = p[2 * i + 1];
    return big_endian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  std::size_t i = 0;
  bool dangling_lead_surrogate = false;
  while (i < unit_count) {
    const char32_t unit = unit_at(i++);
    if (unit < 0x80) {
      *w++ = static_cast<char>(unit);
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      w = write_utf8(w, unit);
    } else if (unit <= 0xDBFF) {
      if (i == unit_count) {
        dangling_lead_surrogate = true;
        break;
      }
      const char32_t next = unit_at(i);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        ++i;
        w = write_utf8(w, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      } else {
        // The unit after a lone lead surrogate is read again on its own.
        w = write_utf8(w, replacement_character);
      }
    } else {
      w = write_utf8(w, replacement_character);
    }
  }
  // A lead surrogate and an odd byte at the end make a single error together.
  if (dangling_lead_surrogate || odd_byte) w = write_utf8(w, replacement_character);
  out.resize(static_cast<std::size_t>(w - out.data()));
}

}  // namespace sheetlark::text
