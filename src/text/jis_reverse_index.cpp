// Code point -> pointer maps for the Shift_JIS and EUC-JP encoders. Every
// code point of index jis0208 is in the BMP, so a flat 64K table per encoder
// answers in one load. The tables are built from the decoding index on first
// use; a function-local static makes that thread-safe, and exports that never
// write Shift_JIS or EUC-JP never pay for it.
#include <array>
#include <memory>

#include "text/jis_index.h"

namespace sheetlark::text {
namespace {

struct ReverseJis0208 {
  std::array<std::uint16_t, 0x10000> first_pointer;
  std::array<std::uint16_t, 0x10000> shift_jis_pointer;
};

std::unique_ptr<ReverseJis0208> build_reverse_jis0208() {
  auto maps = std::make_unique<ReverseJis0208>();
  maps->first_pointer.fill(no_pointer);
  maps->shift_jis_pointer.fill(no_pointer);
  // Walking pointers upwards and keeping the first hit gives the lowest
  // pointer, which is the one the encoders must use for duplicated characters.
  for (std::size_t pointer = 0; pointer < jis0208_pointer_count; ++pointer) {
    const std::uint16_t code_point = jis0208_index[pointer];
    if (code_point == 0) continue;
    if (maps->first_pointer[code_point] == no_pointer) {
      maps->first_pointer[code_point] = static_cast<std::uint16_t>(pointer);
    }
    const bool nec_selected_duplicate = pointer >= 8272 && pointer <= 8835;
    if (!nec_selected_duplicate && maps->shift_jis_pointer[code_point] == no_pointer) {
      maps->shift_jis_pointer[code_point] = static_cast<std::uint16_t>(pointer);
    }
  }
  return maps;
}

const ReverseJis0208& reverse_jis0208() {
  static const std::unique_ptr<ReverseJis0208> maps = build_reverse_jis0208();
  return *maps;
}

}  // namespace

std::uint16_t jis0208_pointer(char32_t code_point) {
  return code_point < 0x10000 ? reverse_jis0208().first_pointer[code_point] : no_pointer;
}

std::uint16_t shift_jis_pointer(char32_t code_point) {
  return code_point < 0x10000 ? reverse_jis0208().shift_jis_pointer[code_point] : no_pointer;
}

}  // namespace sheetlark::text
