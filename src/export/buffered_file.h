// The export's output file: bytes are collected in memory and written in large
// blocks, and the first failure to create, write or close the file is kept as
// a text for the report to the UI.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

#include "core/result.h"

namespace sheetlark {

class BufferedFile {
 public:
  explicit BufferedFile(std::size_t block_size = std::size_t{1} << 20) : block_size_(block_size) {
    pending_.reserve(block_size + (block_size >> 2));
  }

  // Creates the file at `path` (UTF-8), truncating one that exists.
  Status open(const std::string& path);

  // Bytes not yet written; append to it, then call flush_if_full.
  std::string& pending() { return pending_; }
  // Writes the pending bytes once they fill a block.
  Status flush_if_full() { return pending_.size() >= block_size_ ? write_pending() : Status{}; }
  // Writes whatever is pending and closes the file; only then is every byte
  // known to have reached it.
  Status close();

 private:
  Status write_pending();

  std::size_t block_size_;
  std::string pending_;
  std::ofstream stream_;
};

}  // namespace sheetlark
