// Finding runs of ASCII bytes, eight at a time. Text in CSV files is mostly
// ASCII (digits, separators, Latin names), so every decoder skips such runs
// before it looks at bytes one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

}  // namespace sheetlark::text
