#include "import/line_reader.h"

#include <cstring>

namespace sheetlark {

Status LineReader::read(std::istream& in, const LineHandler& handle) {
  std::size_t carry = 0;  // bytes at the front of buffer_ not yet handed over
  bool mode_chosen = false;
  bool stopped = false;
  for (;;) {
    if (buffer_.size() < carry + block_size_) buffer_.resize(carry + block_size_);
    in.read(buffer_.data() + carry, static_cast<std::streamsize>(block_size_));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (in.bad()) return Error(ErrorKind::file, "入出力エラー");
    const std::size_t end = carry + got;
    const bool at_end = got < block_size_;
    // The way of finding line breaks follows the file's first two bytes.
    if (!mode_chosen && (end >= 2 || at_end)) {
      mode_chosen = true;
      if (end >= 2) {
        const auto b0 = static_cast<unsigned char>(buffer_[0]), b1 = static_cast<unsigned char>(buffer_[1]);
        if (b0 == 0xFE && b1 == 0xFF) mode_ = LineMode::utf16be;
        if (b0 == 0xFF && b1 == 0xFE) mode_ = LineMode::utf16le;
      }
    }
    const std::size_t rest = mode_chosen ? cut_lines(end, at_end, handle, stopped) : 0;
    if (stopped) return {};
    if (at_end) {
      if (rest < end) handle(std::string_view(buffer_.data() + rest, end - rest), LineBreak::none);
      return {};
    }
    carry = end - rest;
    if (carry > 0 && rest > 0) std::memmove(buffer_.data(), buffer_.data() + rest, carry);
  }
}

namespace {

// Finds line breaks in code units of `width` bytes (1 for byte mode, 2 for
// UTF-16), `unit(i)` reading the unit at byte offset i. Hands over every
// complete line of data[0, end) and returns where the unfinished rest begins.
template <std::size_t width, class Unit>
std::size_t cut_units(const char* data, std::size_t end, bool at_end, Unit unit,
                      const LineReader::LineHandler& handle, bool& stopped) {
  std::size_t start = 0;
  std::size_t i = 0;
  while (i + width <= end) {
    const unsigned u = unit(i);
    if (u != 0x0D && u != 0x0A) {
      i += width;
      continue;
    }
    LineBreak kind = LineBreak::lf;
    std::size_t next = i + width;
    if (u == 0x0D) {
      if (i + 2 * width > end && !at_end) break;  // its LF may start the next block
      if (i + 2 * width <= end && unit(i + width) == 0x0A) {
        kind = LineBreak::crlf;
        next = i + 2 * width;
      } else {
        kind = LineBreak::cr;
      }
    }
    if (!handle(std::string_view(data + start, i - start), kind)) {
      stopped = true;
      return next;
    }
    start = i = next;
  }
  return start;
}

}  // namespace

std::size_t LineReader::cut_lines(std::size_t end, bool at_end, const LineHandler& handle, bool& stopped) {
  const char* data = buffer_.data();
  auto byte = [data](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  switch (mode_) {
    case LineMode::bytes:
      return cut_units<1>(data, end, at_end, byte, handle, stopped);
    case LineMode::utf16le:
      return cut_units<2>(data, end, at_end, [&](std::size_t i) { return byte(i + 1) << 8 | byte(i); }, handle, stopped);
    case LineMode::utf16be:
      return cut_units<2>(data, end, at_end, [&](std::size_t i) { return byte(i) << 8 | byte(i + 1); }, handle, stopped);
  }
  return 0;
}

}  // namespace sheetlark
