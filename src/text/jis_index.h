// The WHATWG index jis0208 and index jis0212 (pointer -> code point), shared
// by the Shift_JIS and EUC-JP decoders, and the reverse look-ups (code point
// -> pointer) that their encoders need. The tables themselves are generated
// data (jis_index_tables.cpp); the reverse maps are built from them on first
// use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sheetlark::text {

inline constexpr std::size_t jis0208_pointer_count = 11280;  // 60 lead bytes x 188 trail bytes
inline constexpr std::size_t jis0212_pointer_count = 8836;   // 94 x 94

// Entry p is the code point of pointer p, or 0 where the pointer has none
// (no pointer of either index maps to U+0000).
extern const std::uint16_t jis0208_index[jis0208_pointer_count];
extern const std::uint16_t jis0212_index[jis0212_pointer_count];

inline constexpr std::uint16_t no_pointer = 0xFFFF;

// The first jis0208 pointer of a code point ("index pointer"), as the EUC-JP
// encoder uses it; no_pointer if the code point has none.
std::uint16_t jis0208_pointer(char32_t code_point);

// The "index Shift_JIS pointer": like jis0208_pointer but ignoring pointers
// 8272 to 8835, so the IBM extensions are written with their FA-FC lead bytes
// rather than the NEC-selected duplicates.
std::uint16_t shift_jis_pointer(char32_t code_point);

}  // namespace sheetlark::text
