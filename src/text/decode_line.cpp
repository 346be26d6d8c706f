// decode_line: picks the decoder for a file's encoding. For every encoding but
// UTF-8 this is the WHATWG "decode" algorithm, so a line that starts with a
// UTF-8 or UTF-16 byte order mark is read in that mark's encoding instead. A
// UTF-8 file only ever loses the mark of its first line (detect_encoding).
#include "text/decoders.h"
#include "text/encoding.h"

namespace sheetlark {

void decode_line(std::string_view bytes, Encoding encoding, std::string& out) {
  if (encoding == Encoding::utf8) {
    text::decode_utf8(bytes, out);
    return;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    text::decode_utf8(bytes.substr(3), out);
    return;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    text::decode_utf16(bytes.substr(2), /*big_endian=*/true, out);
    return;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    text::decode_utf16(bytes.substr(2), /*big_endian=*/false, out);
    return;
  }
  switch (encoding) {
    case Encoding::utf16le: text::decode_utf16(bytes, /*big_endian=*/false, out); return;
    case Encoding::utf16be: text::decode_utf16(bytes, /*big_endian=*/true, out); return;
    case Encoding::shift_jis: text::decode_shift_jis(bytes, out); return;
    case Encoding::euc_jp: text::decode_euc_jp(bytes, out); return;
    case Encoding::utf8: break;  // handled above
  }
}

std::string decode_line(std::string_view bytes, Encoding encoding) {
  std::string text;
  decode_line(bytes, encoding, text);
  return text;
}

}  // namespace sheetlark
