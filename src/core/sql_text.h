// Quoting for the SQL texts the program builds itself.
#pragma once

#include <string>
#include <string_view>

namespace sheetlark {

// "name" with every double quote inside doubled: safe for any table or column name.
std::string quote_identifier(std::string_view name);
// 'text' with every single quote inside doubled.
std::string quote_literal(std::string_view text);

}  // namespace sheetlark
