// Finding runs of ASCII bytes, eight at a time. Text in CSV files is mostly
// ASCII (digits, separators, Latin names), so every decoder copies such runs
// at once before it looks at bytes one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sheetlark::text {

// Number of bytes from `p` up to the first byte >= 0x80 (or `end`).
inline std::size_t ascii_run_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char* q = p;
  while (end - q >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, q, 8);
    if (chunk & 0x8080808080808080ULL) break;
    q += 8;
  }
  while (q < end && *q < 0x80) ++q;
  return static_cast<std::size_t>(q - p);
}

// The loop every byte-encoding decoder shares: `out` gets the UTF-8 of
// `bytes`, ASCII runs copied at once and every other byte handed to
// `step(p, end, w)`, which decodes one sequence starting at `p` (consuming at
// least one byte, advancing `p`) and writes its UTF-8 at `w` (advancing `w`).
// No step may write more than three bytes per byte it consumes.
template <class Step>
void decode_with_ascii_runs(std::string_view bytes, std::string& out, Step step) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  out.resize(bytes.size() * 3);
  char* w = out.data();
  while (p < end) {
    const std::size_t ascii = ascii_run_length(p, end);
    std::memcpy(w, p, ascii);
    w += ascii;
    p += ascii;
    if (p == end) break;
    step(p, end, w);
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
}

}  // namespace sheetlark::text
