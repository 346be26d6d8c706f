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
    if (in.bad()) return Error{"read failed"};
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

std::size_t LineReader::cut_lines(std::size_t end, bool at_end, const LineHandler& handle, bool& stopped) {
  return mode_ == LineMode::bytes ? cut_byte_lines(end, at_end, handle, stopped)
                                  : cut_utf16_lines(end, at_end, handle, stopped);
}

std::size_t LineReader::cut_byte_lines(std::size_t end, bool at_end, const LineHandler& handle, bool& stopped) {
  const char* data = buffer_.data();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < end) {
    const char c = data[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    LineBreak kind = LineBreak::lf;
    std::size_t next = i + 1;
    if (c == '\r') {
      if (i + 1 == end && !at_end) break;  // its LF may start the next block
      if (i + 1 < end && data[i + 1] == '\n') {
        kind = LineBreak::crlf;
        next = i + 2;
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

std::size_t LineReader::cut_utf16_lines(std::size_t end, bool at_end, const LineHandler& handle, bool& stopped) {
  const char* data = buffer_.data();
  const bool little = mode_ == LineMode::utf16le;
  auto unit = [&](std::size_t i) {
    const auto lo = static_cast<unsigned char>(data[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(data[little ? i + 1 : i]);
    return static_cast<unsigned>(hi << 8 | lo);
  };
  std::size_t start = 0;
  std::size_t i = 0;
  while (i + 2 <= end) {
    const unsigned u = unit(i);
    if (u != 0x0D && u != 0x0A) {
      i += 2;
      continue;
    }
    LineBreak kind = LineBreak::lf;
    std::size_t next = i + 2;
    if (u == 0x0D) {
      if (i + 4 > end && !at_end) break;  // its LF may start the next block
      if (i + 4 <= end && unit(i + 2) == 0x0A) {
        kind = LineBreak::crlf;
        next = i + 4;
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

}  // namespace sheetlark
