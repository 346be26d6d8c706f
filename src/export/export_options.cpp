/*
 * Turns the export dialog's optional strings into an encoding, byte order mark and line ending,
 * each with a default when the value is absent or unrecognized.
 */
#include "export/export_options.h"

namespace sheetlark {

OutputEncoding output_encoding_named(const std::optional<std::string>& name) {
  if (name == "Shift-JIS") return OutputEncoding::shift_jis;
  if (name == "EUC-JP") return OutputEncoding::euc_jp;
  return OutputEncoding::utf8;
}

bool writes_bom(const std::optional<std::string>& encoding, std::optional<bool> bom) {
  // An explicit false wins; with no flag, "utf-8" upper-cases to "UTF-8" and gets a mark.
  if (!bom.value_or(true)) return false;
  std::string upper = encoding.value_or("UTF-8");
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "UTF-8";
}

std::string line_ending_from_escaped(const std::optional<std::string>& escaped) {
  if (escaped == "\\n") return "\n";
  if (escaped == "\\r") return "\r";
  return "\r\n";
}

}  // namespace sheetlark
