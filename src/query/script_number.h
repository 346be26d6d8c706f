// The number a cell text stands for in the status bar's statistics, read as
// the web view's Number() reads a string, so that statistics the core works
// out over rows the view has not loaded agree with those the view works out
// itself: white space and line breaks around the text are ignored, an empty
// or blank text is 0, a decimal number may carry a sign, a fraction and an
// exponent, "Infinity" may carry a sign, and 0x, 0o and 0b integers have no
// sign. Anything else (digit grouping, currency signs, full-width digits,
// units, "NaN") is not a number. The cases are shared with the view's test
// (tests/unit/query/script_number_cases.json).
#pragma once

#include <optional>
#include <string_view>

namespace sheetlark {

// The value of a UTF-8 text, or nullopt when it is not a number.
std::optional<double> script_number(std::string_view text);

}  // namespace sheetlark
