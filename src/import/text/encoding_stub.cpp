// Temporary: replaced by the real decoders and encoders.
#include "import/text/encoding.h"

namespace sheetlark {
// Always UTF-8; the count is 3 when the line begins with the three compared bytes, else 0.
DetectedEncoding detect_encoding(std::string_view first_line) {
  if (first_line.substr(0, 3) == "\xEF\xBB\xBF") return {Encoding::utf8, 3};
  return {Encoding::utf8, 0};
}
// Any encoding: out takes the bytes unchanged; the encoders below append unchanged text.
void decode_line(std::string_view bytes, Encoding, std::string& out) { out.assign(bytes); }
std::string decode_line(std::string_view bytes, Encoding e) { std::string s; decode_line(bytes, e, s); return s; }
void encode_shift_jis(std::string_view text, std::string& out) { out.append(text); }
void encode_euc_jp(std::string_view text, std::string& out) { out.append(text); }
}  // namespace sheetlark
