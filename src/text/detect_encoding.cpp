// detect_encoding: a byte order mark at the start of the file decides
// outright; otherwise the first 2048 bytes of a line are taken as UTF-8 if
// they are well-formed, else as whichever of EUC-JP and Shift_JIS decodes
// them with fewer replacement characters (Shift_JIS on a tie). settle_encoding
// applies this line by line, waiting while the lines are pure ASCII.
#include <algorithm>
#include <optional>

#include "text/ascii_run.h"
#include "text/decoders.h"
#include "text/encoding.h"
#include "text/utf8_sequence.h"

namespace sheetlark {

namespace text {

bool utf8_sample(std::string_view sample, bool cut_from_longer) {
  const std::size_t valid = utf8_well_formed_prefix(sample);
  if (valid == sample.size()) return true;
  if (!cut_from_longer) return false;
  const auto* rest = reinterpret_cast<const unsigned char*>(sample.data()) + valid;
  const auto* end = reinterpret_cast<const unsigned char*>(sample.data()) + sample.size();
  return read_utf8(rest, end).code_point == utf8_truncated;
}

}  // namespace text

namespace {

constexpr std::size_t sample_length = 2048;

std::size_t count_replacement_characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\xEF\xBF\xBD"); at != std::string_view::npos;
       at = text.find("\xEF\xBF\xBD", at + 3)) {
    ++count;
  }
  return count;
}

std::optional<DetectedEncoding> byte_order_mark(std::string_view first_line) {
  if (first_line.starts_with("\xFE\xFF")) return DetectedEncoding{Encoding::utf16be, 2};
  if (first_line.starts_with("\xFF\xFE")) return DetectedEncoding{Encoding::utf16le, 2};
  if (first_line.starts_with("\xEF\xBB\xBF")) return DetectedEncoding{Encoding::utf8, 3};
  return std::nullopt;
}

// UTF-8, EUC-JP or Shift_JIS, judged on the first 2048 bytes of `line`.
Encoding sample_encoding(std::string_view line) {
  const std::string_view sample = line.substr(0, std::min(line.size(), sample_length));
  if (text::utf8_sample(sample, line.size() > sample.size())) return Encoding::utf8;

  // Neither legacy decoder produces U+FFFD from a mapped character, so every
  // U+FFFD in the output is a decoding error.
  std::string decoded;
  text::decode_euc_jp(sample, decoded);
  const std::size_t euc_jp_errors = count_replacement_characters(decoded);
  text::decode_shift_jis(sample, decoded);
  const std::size_t shift_jis_errors = count_replacement_characters(decoded);
  return euc_jp_errors < shift_jis_errors ? Encoding::euc_jp : Encoding::shift_jis;
}

}  // namespace

DetectedEncoding detect_encoding(std::string_view first_line) {
  if (std::optional<DetectedEncoding> marked = byte_order_mark(first_line)) return *marked;
  return {sample_encoding(first_line), 0};
}

std::optional<DetectedEncoding> settle_encoding(std::string_view line, bool first_line) {
  // Only the file's first bytes can be a byte order mark (they also chose
  // how the line reader finds line breaks).
  if (first_line) {
    if (std::optional<DetectedEncoding> marked = byte_order_mark(line)) return marked;
  }
  const auto* begin = reinterpret_cast<const unsigned char*>(line.data());
  if (text::ascii_run_length(begin, begin + line.size()) == line.size()) return std::nullopt;
  return DetectedEncoding{sample_encoding(line), 0};
}

}  // namespace sheetlark
