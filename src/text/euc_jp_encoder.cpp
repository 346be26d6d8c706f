// encode_euc_jp (the WHATWG EUC-JP encoder). Only JIS X 0208 and half-width
// katakana are written; JIS X 0212 characters, although the decoder reads
// them, become character references like any other unmappable character.
#include "text/character_reference.h"
#include "text/encode_text.h"
#include "text/encoding.h"
#include "text/jis_index.h"

namespace sheetlark {
namespace {

void append_euc_jp(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
    return;
  }
  if (code_point == 0xA5) {
    out += '\x5C';
    return;
  }
  if (code_point == 0x203E) {
    out += '\x7E';
    return;
  }
  if (code_point >= 0xFF61 && code_point <= 0xFF9F) {
    out += '\x8E';
    out += static_cast<char>(code_point - 0xFF61 + 0xA1);
    return;
  }
  if (code_point == 0x2212) code_point = 0xFF0D;  // minus sign -> fullwidth hyphen-minus
  const std::uint16_t pointer = text::jis0208_pointer(code_point);
  if (pointer == text::no_pointer) {
    text::append_character_reference(out, code_point);
    return;
  }
  out += static_cast<char>(pointer / 94 + 0xA1);
  out += static_cast<char>(pointer % 94 + 0xA1);
}

}  // namespace

void encode_euc_jp(std::string_view text, std::string& out) { text::encode_text(text, out, append_euc_jp); }

}  // namespace sheetlark
