// encode_shift_jis (the WHATWG Shift_JIS encoder). The text comes from the
// database as UTF-8; a malformed sequence in it is read as U+FFFD, which
// Shift_JIS cannot represent and so is written as a character reference.
#include "text/character_reference.h"
#include "text/encode_text.h"
#include "text/encoding.h"
#include "text/jis_index.h"

namespace sheetlark {
namespace {

void append_shift_jis(std::string& out, char32_t code_point) {
  if (code_point <= 0x80) {
    out += static_cast<char>(code_point);
    return;
  }
  // Yen sign and overline share 5C and 7E with backslash and tilde, as in
  // the files Japanese software writes.
  if (code_point == 0xA5) {
    out += '\x5C';
    return;
  }
  if (code_point == 0x203E) {
    out += '\x7E';
    return;
  }
  if (code_point >= 0xFF61 && code_point <= 0xFF9F) {
    out += static_cast<char>(code_point - 0xFF61 + 0xA1);
    return;
  }
  if (code_point == 0x2212) code_point = 0xFF0D;  // minus sign -> fullwidth hyphen-minus
  const std::uint16_t pointer = text::shift_jis_pointer(code_point);
  if (pointer == text::no_pointer) {
    text::append_character_reference(out, code_point);
    return;
  }
  const unsigned lead = pointer / 188;
  const unsigned trail = pointer % 188;
  out += static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1));
  out += static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41));
}

}  // namespace

void encode_shift_jis(std::string_view text, std::string& out) { text::encode_text(text, out, append_shift_jis); }

}  // namespace sheetlark
