// The stand-in the encoders write for a character their encoding cannot
// represent: an HTML decimal character reference such as "&#128512;".
#pragma once

#include <string>

namespace sheetlark::text {

inline void append_character_reference(std::string& out, char32_t code_point) {
  out += "&#";
  out += std::to_string(static_cast<unsigned long>(code_point));
  out += ';';
}

}  // namespace sheetlark::text
