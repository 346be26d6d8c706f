// One value of an export as the bytes of a CSV field: line breaks escaped if
// asked for, enclosed in double quotes (inner quotes doubled) either always or
// only where RFC 4180 needs it, then converted to the output encoding.
#pragma once

#include <string>
#include <string_view>

#include "export/export_options.h"

namespace sheetlark {

struct FieldFormat {
  OutputEncoding encoding = OutputEncoding::utf8;
  bool quote_all = true;
  bool escape_newline = false;
};

// Keeps its scratch buffers between values, so writing a row allocates nothing
// once the buffers have grown to the widest value.
class CsvFieldWriter {
 public:
  explicit CsvFieldWriter(FieldFormat format) : format_(format) {}

  // Appends the field for `value` (UTF-8) to `out`.
  void append(std::string_view value, std::string& out);

 private:
  void append_encoded(std::string_view text, std::string& out);

  FieldFormat format_;
  std::string escaped_;
  std::string quoted_;
};

// Without quoting a value holding one of these would not read back as the
// same field: a comma, a double quote, CR or LF. So would a value that begins
// with U+FEFF: first in a file written without a byte order mark, a reader
// takes it for one and drops it.
bool needs_quotes(std::string_view value);

}  // namespace sheetlark
