// What a path or a file name from a request may not hold, for every place
// that takes one: the request's path (access.cpp) and an uploaded file's name
// (upload_folder.cpp).
#pragma once

#include <algorithm>
#include <string_view>

namespace sheetlark {

// A line break would end a header or a log line the text is copied into.
constexpr bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

// "." and ".." name no file of their own: they climb.
constexpr bool is_dot_segment(std::string_view segment) { return segment == "." || segment == ".."; }

}  // namespace sheetlark
