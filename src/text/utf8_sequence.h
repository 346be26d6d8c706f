// Reading and writing single UTF-8 sequences. Reading follows the WHATWG
// UTF-8 decoder: a malformed sequence is reported together with the length of
// its "maximal subpart", the bytes that one U+FFFD replaces; the byte that
// broke the sequence is not consumed, so it starts the next step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sheetlark::text {

inline constexpr char32_t replacement_character = 0xFFFD;

// Code points of a Utf8Step that are not characters: the sequence is
// malformed, or it was well-formed so far when the input ended.
inline constexpr char32_t utf8_malformed = 0x110000;
inline constexpr char32_t utf8_truncated = 0x110001;

struct Utf8Step {
  char32_t code_point;  // the character, or utf8_malformed / utf8_truncated
  std::size_t length;   // bytes consumed, at least 1
};

// Reads the sequence starting at `p` (p < end).
inline Utf8Step read_utf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  if (lead < 0x80) return {lead, 1};
  std::size_t needed;
  char32_t code_point;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // E0 would allow overlong forms and ED surrogates; narrow the first
    // continuation byte to exclude them.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    code_point = lead & 0x07;
  } else {
    return {utf8_malformed, 1};
  }
  for (std::size_t seen = 1; seen <= needed; ++seen) {
    if (p + seen == end) return {utf8_truncated, seen};
    const unsigned char byte = p[seen];
    if (byte < lower || byte > upper) return {utf8_malformed, seen};
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, needed + 1};
}

// Writes the UTF-8 form of a Unicode scalar value at `out`; returns the end.
inline char* write_utf8(char* out, char32_t code_point) {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code_point >> 6));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code_point >> 12));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code_point >> 18));
    *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

}  // namespace sheetlark::text
