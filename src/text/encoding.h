// Text encodings of the CSV files read and written: detection of a file's
// encoding on its first line, decoding of each line to UTF-8, and the
// Shift_JIS / EUC-JP encoders used when a sheet is exported. Decoding follows
// the WHATWG Encoding Standard: malformed input becomes U+FFFD, never an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sheetlark {

enum class Encoding { utf8, utf16le, utf16be, shift_jis, euc_jp };

struct DetectedEncoding {
  Encoding encoding;
  std::size_t bom_length;  // 0, 2 or 3 leading bytes to drop from the first line
};

// Settles a file's encoding from the bytes of its first line.
DetectedEncoding detect_encoding(std::string_view first_line);

// Decodes one line (without its line break) into `out` as UTF-8, replacing
// the previous content of `out` (its capacity is reused, so a caller that keeps
// one buffer decodes without allocating).
void decode_line(std::string_view bytes, Encoding encoding, std::string& out);
std::string decode_line(std::string_view bytes, Encoding encoding);

// Appends the encoding of UTF-8 `text` to `out`; a character the target
// cannot represent is written as an HTML decimal reference ("&#128512;").
void encode_shift_jis(std::string_view text, std::string& out);
void encode_euc_jp(std::string_view text, std::string& out);

}  // namespace sheetlark
