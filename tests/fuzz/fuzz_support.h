// What every fuzz target shares: a check that stops the run with a readable
// account of the broken property (libFuzzer then saves the input; a seed
// replay fails its test), and a reader that takes option bytes off the front
// of an input before the rest is used as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sheetlark::fuzz {

// The bytes of `text` with everything outside printable ASCII as \xHH, so a
// failure message shows exactly what differed.
inline std::string escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] inline void fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
  std::abort();
}

// The option bytes at the front of an input and the text after them. An input
// shorter than the options asked for reads as zeros.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace sheetlark::fuzz

// Stops the run unless `condition` holds; `detail` is any expression giving a
// std::string that explains the values involved.
#define FUZZ_CHECK(condition, detail)                                                    \
  do {                                                                                   \
    if (!(condition)) ::sheetlark::fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)
