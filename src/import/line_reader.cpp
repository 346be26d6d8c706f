#include "import/line_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace sheetlark {

std::string line_too_long_text(std::uint64_t number, std::size_t max_bytes) {
  const std::string limit = std::to_string(max_bytes);
  return "行が長すぎます: " + std::to_string(number) + " 行目が " + limit + " バイトを超えています";
}

void LineReader::FreeBuffer::operator()(char* buffer) const { std::free(buffer); }

Status LineReader::read(std::istream& in, const LineHandler& handle) {
  return read(
      [&in](char* into, std::size_t size) -> Result<std::size_t> {
        in.read(into, static_cast<std::streamsize>(size));
        if (in.bad()) return Error(ErrorKind::file, "入出力エラー");
        return static_cast<std::size_t>(in.gcount());
      },
      handle);
}

Status LineReader::read(const ByteSource& source, const LineHandler& handle) {
  bool mode_chosen = false;
  bool stopped = false;
  for (;;) {
    make_room();
    Result<std::size_t> got = source(buffer_.get() + end_, block_size_);
    if (!got) return got.failure();
    const bool at_end = *got == 0;
    end_ += *got;
    // The way of finding line breaks follows the file's first two bytes.
    if (!mode_chosen && (end_ >= 2 || at_end)) {
      mode_chosen = true;
      if (end_ >= 2) {
        const auto b0 = static_cast<unsigned char>(buffer_.get()[0]);
        const auto b1 = static_cast<unsigned char>(buffer_.get()[1]);
        if (b0 == 0xFE && b1 == 0xFF) mode_ = LineMode::utf16be;
        if (b0 == 0xFF && b1 == 0xFE) mode_ = LineMode::utf16le;
      }
    }
    if (mode_chosen) {
      if (Status status = cut_lines(at_end, handle, stopped); !status) return status;
      if (stopped) return {};
    }
    if (at_end) {
      if (start_ < end_) return hand_over(end_, LineBreak::none, handle, stopped);
      return {};
    }
    // The unfinished line can only grow: once it is too long for a cell,
    // reading on would only fill memory.
    if (scanned_ - start_ > max_line_) return Error(ErrorKind::too_large, line_too_long_text(lines_ + 1, max_line_));
  }
}

void LineReader::make_room() {
  if (capacity_ - end_ >= block_size_) return;
  if (start_ > 0) {
    // Only the unfinished line moves, and it starts at the front from then
    // on, so no byte is moved twice.
    const std::size_t carry = end_ - start_;
    std::memmove(buffer_.get(), buffer_.get() + start_, carry);
    cost_.moved += carry;
    scanned_ -= start_;
    end_ = carry;
    start_ = 0;
    if (capacity_ - end_ >= block_size_) return;
  }
  // The unfinished line fills the buffer. It grows geometrically, so the
  // copies stay linear, but never beyond the longest line allowed (plus a
  // CR waiting for its LF and a lone byte of a UTF-16 code unit) and a block.
  const std::size_t needed = end_ + block_size_;
  const std::size_t ceiling = max_line_ > SIZE_MAX - block_size_ - 4 ? SIZE_MAX : max_line_ + block_size_ + 4;
  const std::size_t doubled = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : 2 * capacity_;
  const std::size_t grown = std::max(needed, std::min(doubled, ceiling));
  // realloc: large buffers are remapped rather than copied.
  char* bigger = static_cast<char*>(std::realloc(buffer_.get(), grown));
  if (bigger == nullptr) throw std::bad_alloc();
  (void)buffer_.release();
  buffer_.reset(bigger);
  capacity_ = grown;
  cost_.held = grown;
}

Status LineReader::hand_over(std::size_t end, LineBreak kind, const LineHandler& handle, bool& stopped) {
  if (end - start_ > max_line_) return Error(ErrorKind::too_large, line_too_long_text(lines_ + 1, max_line_));
  ++lines_;
  if (!handle(std::string_view(buffer_.get() + start_, end - start_), kind)) stopped = true;
  return {};
}

// Finds line breaks in code units of `width` bytes (1 for byte mode, 2 for
// UTF-16), `unit(i)` reading the unit at byte offset i. The scan goes on
// where the last one stopped, so a long line is not scanned again with
// every block.
template <std::size_t width, class Unit>
Status LineReader::cut_units(bool at_end, Unit unit, const LineHandler& handle, bool& stopped) {
  std::size_t i = scanned_;
  Status status;
  while (i + width <= end_) {
    const unsigned u = unit(i);
    if (u != 0x0D && u != 0x0A) {
      i += width;
      continue;
    }
    LineBreak kind = LineBreak::lf;
    std::size_t next = i + width;
    if (u == 0x0D) {
      if (i + 2 * width > end_ && !at_end) break;  // its LF may start the next block
      if (i + 2 * width <= end_ && unit(i + width) == 0x0A) {
        kind = LineBreak::crlf;
        next = i + 2 * width;
      } else {
        kind = LineBreak::cr;
      }
    }
    status = hand_over(i, kind, handle, stopped);
    if (!status) break;
    start_ = i = next;
    if (stopped) break;
  }
  cost_.scanned += i - scanned_;
  scanned_ = i;
  return status;
}

Status LineReader::cut_lines(bool at_end, const LineHandler& handle, bool& stopped) {
  const char* data = buffer_.get();
  auto byte = [data](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
  switch (mode_) {
    case LineMode::bytes: return cut_units<1>(at_end, byte, handle, stopped);
    case LineMode::utf16le:
      return cut_units<2>(
          at_end, [&](std::size_t i) { return byte(i + 1) << 8 | byte(i); }, handle, stopped);
    case LineMode::utf16be:
      return cut_units<2>(
          at_end, [&](std::size_t i) { return byte(i) << 8 | byte(i + 1); }, handle, stopped);
  }
  return {};
}

}  // namespace sheetlark
