// Cuts a file into lines. The file is read in blocks of 1 MiB; each line is
// handed over as a view into the block buffer (no copy), with the kind of
// line break that ended it, so a record that continues over a line break can
// keep that break as it stands in the file.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace sheetlark {

enum class LineBreak { none, cr, lf, crlf };

// Line breaks are found byte by byte (UTF-8, Shift_JIS, EUC-JP never hold the
// bytes 0D or 0A inside a character) or by 2-byte code units for UTF-16
// files, chosen once from the file's first two bytes.
enum class LineMode { bytes, utf16le, utf16be };

inline constexpr std::size_t kBlockSize = 1 << 20;

class LineReader {
 public:
  // Called for every line in file order. Returning false stops the reading.
  using LineHandler = std::function<bool(std::string_view line, LineBreak line_break)>;

  explicit LineReader(std::size_t block_size = kBlockSize) : block_size_(block_size) {}

  // Reads `in` to its end. A file that ends with a line break has no final
  // empty line; an empty file has no lines at all. Fails with the system's
  // text when a read fails.
  Status read(std::istream& in, const LineHandler& handle);

  LineMode mode() const { return mode_; }

 private:
  // Hands over the complete lines in buffer_[0, end) and returns where the
  // unfinished rest (the carry) begins. At end of input a CR at the very end
  // also ends a line.
  std::size_t cut_lines(std::size_t end, bool at_end, const LineHandler& handle, bool& stopped);

  std::size_t block_size_;
  LineMode mode_ = LineMode::bytes;
  std::vector<char> buffer_;
};

}  // namespace sheetlark
