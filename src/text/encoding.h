// Text encodings of the CSV files read and written: detection of a file's
// encoding on its first line, decoding of each line to UTF-8, and the
// Shift_JIS / EUC-JP encoders used when a sheet is exported. Decoding follows
// the WHATWG Encoding Standard: malformed input becomes U+FFFD, never an error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sheetlark {

enum class Encoding { utf8, utf16le, utf16be, shift_jis, euc_jp };

struct DetectedEncoding {
  Encoding encoding;
  std::size_t bom_length;  // 0, 2 or 3 leading bytes to drop from the first line
};

// A file's encoding judged on the bytes of one line: the byte order mark at
// its start, else its first 2048 bytes.
DetectedEncoding detect_encoding(std::string_view first_line);

// Settles a file's encoding line by line. A byte order mark at the start of
// the first line decides at once. Otherwise a line of pure ASCII, which
// UTF-8, Shift_JIS and EUC-JP all read alike, leaves the choice open
// (nothing is answered), and the first line that holds a byte above 7F
// decides it as detect_encoding does, with no mark looked for. So a
// Shift_JIS file under a plain header row is still read as Shift_JIS.
std::optional<DetectedEncoding> settle_encoding(std::string_view line, bool first_line);

// Whether the first bytes of a file (`start`; `whole` when they are the whole
// file) read as text in one of the encodings: a byte order mark says so at
// once (a UTF-16 file holds NUL bytes by nature); otherwise a NUL byte says
// not, and so do more than a few per cent of characters that are control
// characters (other than tab, line breaks and form feed) or that no decoder
// could read, in the encoding detect_encoding would choose.
bool looks_like_text(std::string_view start, bool whole);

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
