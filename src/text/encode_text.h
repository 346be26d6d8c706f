// The walk shared by the Shift_JIS and EUC-JP encoders: ASCII runs are
// copied as they are, every other character of the UTF-8 text goes to the
// encoding's own appender (a malformed sequence counts as U+FFFD).
#pragma once

#include <string>
#include <string_view>

#include "text/ascii_run.h"
#include "text/utf8_sequence.h"

namespace sheetlark::text {

template <class AppendCodePoint>
void encode_text(std::string_view text, std::string& out, AppendCodePoint append_code_point) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const std::size_t ascii = ascii_run_length(p, end);
    out.append(reinterpret_cast<const char*>(p), ascii);
    p += ascii;
    if (p == end) break;
    const Utf8Step step = read_utf8(p, end);
    append_code_point(out, step.code_point >= utf8_malformed ? replacement_character : step.code_point);
    p += step.length;
  }
}

}  // namespace sheetlark::text
