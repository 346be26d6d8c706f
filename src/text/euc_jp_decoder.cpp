// EUC-JP lines (the WHATWG EUC-JP decoder): ASCII single bytes, 8E + byte for
// half-width katakana, two bytes A1-FE for JIS X 0208 (index jis0208) and
// 8F + two bytes for JIS X 0212 (index jis0212). As in Shift_JIS, an ASCII
// byte that breaks a sequence is read again on its own.
#include "text/ascii_run.h"
#include "text/decoders.h"
#include "text/jis_index.h"
#include "text/utf8_sequence.h"

namespace sheetlark::text {
namespace {

bool is_euc_row_byte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// What became of one multi-byte sequence: its code point (0 for an error)
// and how many bytes it used.
struct EucStep {
  char32_t code_point;
  std::size_t length;
};

// Reads the sequence starting at lead byte p[0] (8E, 8F or A1-FE).
EucStep read_euc_jp_sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  if (p + 1 == end) return {0, 1};
  const unsigned char second = p[1];
  if (lead == 0x8E && second >= 0xA1 && second <= 0xDF) return {char32_t{0xFF61} - 0xA1 + second, 2};
  if (lead == 0x8F && is_euc_row_byte(second)) {
    if (p + 2 == end) return {0, 2};
    const unsigned char third = p[2];
    if (is_euc_row_byte(third)) {
      const char32_t code_point = jis0212_index[(second - 0xA1) * 94 + third - 0xA1];
      return {code_point, 3};
    }
    // The row byte was consumed with the 8F; only an ASCII third byte is
    // read again.
    return {0, third < 0x80 ? std::size_t{2} : std::size_t{3}};
  }
  if (is_euc_row_byte(lead) && is_euc_row_byte(second)) {
    return {jis0208_index[(lead - 0xA1) * 94 + second - 0xA1], 2};
  }
  return {0, second < 0x80 ? std::size_t{1} : std::size_t{2}};
}

}  // namespace

void decode_euc_jp(std::string_view bytes, std::string& out) {
  decode_with_ascii_runs(bytes, out, [](const unsigned char*& p, const unsigned char* end, char*& w) {
    const unsigned char byte = *p;
    if (byte == 0x8E || byte == 0x8F || is_euc_row_byte(byte)) {
      const EucStep step = read_euc_jp_sequence(p, end);
      w = write_utf8(w, step.code_point != 0 ? step.code_point : replacement_character);
      p += step.length;
    } else {
      w = write_utf8(w, replacement_character);
      ++p;
    }
  });
}

}  // namespace sheetlark::text
