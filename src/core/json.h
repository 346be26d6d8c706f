// JSON types of the command interface. Results keep their members in the
// order they are written (`OrderedJson`).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sheetlark {

using OrderedJson = nlohmann::ordered_json;

// Serialises for the UI; invalid UTF-8 in a text becomes U+FFFD rather than
// failing the whole answer.
inline std::string to_json_text(const OrderedJson& value) {
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace sheetlark
