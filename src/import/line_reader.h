// Cuts a file into lines. The file is read in blocks of 1 MiB; each line is
// handed over as a view into the block buffer (no copy), with the kind of
// line break that ended it, so a record that continues over a line break can
// keep that break as it stands in the file. Every byte is looked at once,
// however long its line, and a line longer than the reader's limit (what a
// cell can hold) fails the reading as soon as it gets there, so a file that
// never ends a line cannot make the buffer grow without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace sheetlark {

enum class LineBreak { none, cr, lf, crlf };

// Line breaks are found byte by byte (UTF-8, Shift_JIS, EUC-JP never hold the
// bytes 0D or 0A inside a character) or by 2-byte code units for UTF-16
// files, chosen once from the file's first two bytes.
enum class LineMode { bytes, utf16le, utf16be };

inline constexpr std::size_t kBlockSize = 1 << 20;
inline constexpr std::size_t kNoLineLimit = SIZE_MAX;

// What reading has cost so far, for tests and benchmarks: every byte is
// scanned once and moved to the front of the buffer at most once, and the
// buffer stays within the longest line plus a block.
struct LineReaderCost {
  std::uint64_t scanned = 0;  // bytes looked at for line breaks
  std::uint64_t moved = 0;    // bytes of unfinished lines moved to the front of the buffer
  std::size_t held = 0;       // size of the buffer
};

// "行が長すぎます: ..." for line `number` when a cell holds `max_bytes`.
std::string line_too_long_text(std::uint64_t number, std::size_t max_bytes);

class LineReader {
 public:
  // Called for every line in file order. Returning false stops the reading.
  using LineHandler = std::function<bool(std::string_view line, LineBreak line_break)>;
  // Fills `into` with up to `size` bytes and answers how many; 0 only at the
  // end of the input. A failure (or a stop) ends the reading with it.
  using ByteSource = std::function<Result<std::size_t>(char* into, std::size_t size)>;

  // `max_line` bytes is the longest line handed over; a longer one fails the
  // reading with ErrorKind::too_large.
  explicit LineReader(std::size_t block_size = kBlockSize, std::size_t max_line = kNoLineLimit)
      : block_size_(block_size), max_line_(max_line) {}

  // Reads `source` to its end. A file that ends with a line break has no
  // final empty line; an empty file has no lines at all.
  Status read(const ByteSource& source, const LineHandler& handle);
  // The same over a stream; fails with "read failed" when a read fails.
  Status read(std::istream& in, const LineHandler& handle);

  LineMode mode() const { return mode_; }
  const LineReaderCost& cost() const { return cost_; }

 private:
  // Makes room for a block after the unfinished line, moving that line to
  // the front of the buffer or growing the buffer.
  void make_room();
  // Hands over the complete lines that the bytes read so far hold. At end of
  // input a CR at the very end also ends a line.
  Status cut_lines(bool at_end, const LineHandler& handle, bool& stopped);
  template <std::size_t width, class Unit>
  Status cut_units(bool at_end, Unit unit, const LineHandler& handle, bool& stopped);
  Status hand_over(std::size_t end, LineBreak kind, const LineHandler& handle, bool& stopped);

  std::size_t block_size_;
  std::size_t max_line_;
  LineMode mode_ = LineMode::bytes;
  struct FreeBuffer {
    void operator()(char* buffer) const;
  };
  std::unique_ptr<char, FreeBuffer> buffer_;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;    // where the unfinished line begins
  std::size_t scanned_ = 0;  // the unfinished line holds no line break before this
  std::size_t end_ = 0;      // end of the bytes read
  std::uint64_t lines_ = 0;  // lines handed over
  LineReaderCost cost_;
};

}  // namespace sheetlark
