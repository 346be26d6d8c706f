// Shift_JIS lines (the WHATWG Shift_JIS decoder): single bytes are ASCII,
// U+0080 or half-width katakana; a lead byte and a trail byte make a pointer
// into index jis0208, except the user-defined area (pointers 8836-10715),
// which maps straight onto U+E000 onwards. When a pair has no character, its
// trail byte is read again on its own if it is ASCII, so a bad lead byte
// never swallows a comma or a quote.
#include "text/ascii_run.h"
#include "text/decoders.h"
#include "text/jis_index.h"
#include "text/utf8_sequence.h"

namespace sheetlark::text {
namespace {

bool is_shift_jis_lead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The code point of a lead/trail pair, or 0 if it has none.
char32_t shift_jis_pair(unsigned char lead, unsigned char trail) {
  if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return 0;
  const unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
  const unsigned trail_offset = trail < 0x7F ? 0x40 : 0x41;
  const unsigned pointer = (lead - lead_offset) * 188 + trail - trail_offset;
  if (pointer >= 8836 && pointer <= 10715) return 0xE000 - 8836 + pointer;
  return jis0208_index[pointer];
}

}  // namespace

void decode_shift_jis(std::string_view bytes, std::string& out) {
  decode_with_ascii_runs(bytes, out, [](const unsigned char*& p, const unsigned char* end, char*& w) {
    const unsigned char byte = *p++;
    if (byte == 0x80) {
      w = write_utf8(w, 0x80);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      w = write_utf8(w, 0xFF61 - 0xA1 + byte);
    } else if (is_shift_jis_lead(byte)) {
      if (p == end) {
        w = write_utf8(w, replacement_character);
        return;
      }
      const unsigned char trail = *p;
      const char32_t code_point = shift_jis_pair(byte, trail);
      if (code_point != 0) {
        ++p;
        w = write_utf8(w, code_point);
      } else {
        if (trail >= 0x80) ++p;  // an ASCII trail byte is left to be read again
        w = write_utf8(w, replacement_character);
      }
    } else {
      w = write_utf8(w, replacement_character);
    }
  });
}

}  // namespace sheetlark::text
