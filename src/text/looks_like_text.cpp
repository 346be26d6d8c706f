// looks_like_text: whether a file is worth loading as CSV without asking. A
// file typed into the open dialog by mistake (an archive, an image, a
// database) would otherwise become a sheet of thousands of rows of garbage.
// The judgement is on the encoding the import would choose, so a file in any
// encoding the program reads passes, and the bar is low: a stray control
// character or an undecodable byte here and there (a sample cut inside a
// character, a damaged line) does not make a file binary.
#include "text/decoders.h"
#include "text/encoding.h"

namespace sheetlark {

namespace {

struct Tally {
  std::size_t characters = 0;
  std::size_t bad = 0;  // control characters and U+FFFD
};

Tally tally(std::string_view utf8) {
  Tally t;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if ((b & 0xC0) == 0x80) continue;  // inside a character
    ++t.characters;
    const bool control = b < 0x20 || b == 0x7F;
    if (control && b != '\t' && b != '\n' && b != '\r' && b != '\f') ++t.bad;
    if (utf8.substr(i, 3) == "\xEF\xBF\xBD") ++t.bad;
  }
  return t;
}

}  // namespace

bool looks_like_text(std::string_view start, bool whole) {
  // Three bytes are all a byte order mark takes.
  if (detect_encoding(start.substr(0, 3)).bom_length > 0) return true;
  if (start.find('\0') != std::string_view::npos) return false;
  Tally t;
  if (text::utf8_sample(start, !whole)) {
    t = tally(start);
  } else {
    // The legacy encoding that reads the bytes with fewer errors, as the
    // import's detection would pick it.
    std::string decoded;
    text::decode_shift_jis(start, decoded);
    const Tally shift_jis = tally(decoded);
    text::decode_euc_jp(start, decoded);
    const Tally euc_jp = tally(decoded);
    t = euc_jp.bad < shift_jis.bad ? euc_jp : shift_jis;
  }
  return t.bad <= 1 + t.characters / 100;
}

}  // namespace sheetlark
