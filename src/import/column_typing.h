// The number form and date form of a cell text, stored beside the text so a
// column can be sorted and filtered as numbers or dates. Pure functions in the
// import's hot path: they never allocate.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sheetlark {

// An optional minus sign, ASCII digits, and optionally a point and ASCII
// digits, nothing else (no trimming); converted with correct rounding, too
// large a number giving infinity.
std::optional<double> number_form(std::string_view text);

// A date after trimming Unicode white space, as seconds since 1970-01-01
// 00:00:00, the moment taken as UTC: "YYYY-MM-DD", "YYYY/MM/DD" (month and day
// of one or two digits) or "YYYY年M月D日", optionally followed by white space
// and a time "HH:MM" or "HH:MM:SS" (parts of one or two digits).
std::optional<std::int64_t> date_form(std::string_view text);

}  // namespace sheetlark
