// The decoders behind decode_line and detect_encoding, one per encoding. Each
// replaces the content of `out` with the UTF-8 text of `bytes`, following the
// WHATWG decoder of its encoding in replacement mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sheetlark::text {

void decode_utf8(std::string_view bytes, std::string& out);
void decode_utf16(std::string_view bytes, bool big_endian, std::string& out);
void decode_shift_jis(std::string_view bytes, std::string& out);
void decode_euc_jp(std::string_view bytes, std::string& out);

// Length of the longest prefix of `bytes` made of whole, well-formed UTF-8
// sequences.
std::size_t utf8_well_formed_prefix(std::string_view bytes);

// True if `sample` is well-formed UTF-8, allowing the last character to be
// cut short when the sample was cut out of something longer: well-formed text
// must not lose UTF-8 just because the cut falls inside a character.
bool utf8_sample(std::string_view sample, bool cut_from_longer);

}  // namespace sheetlark::text
