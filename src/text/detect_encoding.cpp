// detect_encoding: a file's encoding is settled on its first line. A byte
// order mark decides outright; otherwise the first 2048 bytes are taken as
// UTF-8 if they are well-formed, else as whichever of EUC-JP and Shift_JIS
// decodes them with fewer replacement characters (Shift_JIS on a tie).
#include <algorithm>

#include "text/decoders.h"
#include "text/encoding.h"
#include "text/utf8_sequence.h"

namespace sheetlark {
namespace {

constexpr std::size_t sample_length = 2048;

// True if `sample` is well-formed UTF-8, allowing the last character to be
// cut short when the sample was cut out of a longer line: a well-formed first
// line must not lose UTF-8 just because byte 2048 falls inside a character.
bool sample_is_utf8(std::string_view sample, bool cut_from_longer_line) {
  const std::size_t valid = text::utf8_well_formed_prefix(sample);
  if (valid == sample.size()) return true;
  if (!cut_from_longer_line) return false;
  const auto* rest = reinterpret_cast<const unsigned char*>(sample.data()) + valid;
  const auto* end = reinterpret_cast<const unsigned char*>(sample.data()) + sample.size();
  return text::read_utf8(rest, end).code_point == text::utf8_truncated;
}

std::size_t count_replacement_characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\xEF\xBF\xBD"); at != std::string_view::npos;
       at = text.find("\xEF\xBF\xBD", at + 3)) {
    ++count;
  }
  return count;
}

}  // namespace

DetectedEncoding detect_encoding(std::string_view first_line) {
  if (first_line.starts_with("\xFE\xFF")) return {Encoding::utf16be, 2};
  if (first_line.starts_with("\xFF\xFE")) return {Encoding::utf16le, 2};
  if (first_line.starts_with("\xEF\xBB\xBF")) return {Encoding::utf8, 3};

  const std::string_view sample = first_line.substr(0, std::min(first_line.size(), sample_length));
  if (sample_is_utf8(sample, first_line.size() > sample.size())) return {Encoding::utf8, 0};

  // Neither legacy decoder produces U+FFFD from a mapped character, so every
  // U+FFFD in the output is a decoding error.
  std::string decoded;
  text::decode_euc_jp(sample, decoded);
  const std::size_t euc_jp_errors = count_replacement_characters(decoded);
  text::decode_shift_jis(sample, decoded);
  const std::size_t shift_jis_errors = count_replacement_characters(decoded);
  return {euc_jp_errors < shift_jis_errors ? Encoding::euc_jp : Encoding::shift_jis, 0};
}

}  // namespace sheetlark
