// The Shift_JIS and EUC-JP encoders: every character of index jis0208 is
// written as the bytes of its lowest pointer (Shift_JIS skipping the
// NEC-selected duplicates), the text survives a round trip through the
// decoders, and what the encoding lacks is written as "&#N;".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "text/jis_index.h"
#include "text/utf8_sequence.h"

namespace sheetlark {
namespace {

std::string utf8_of(char32_t code_point) {
  char buffer[4];
  return std::string(buffer, text::write_utf8(buffer, code_point));
}

std::string shift_jis_of(std::string_view text) {
  std::string out;
  encode_shift_jis(text, out);
  return out;
}

std::string euc_jp_of(std::string_view text) {
  std::string out;
  encode_euc_jp(text, out);
  return out;
}

std::string shift_jis_bytes(unsigned pointer) {
  const unsigned lead = pointer / 188;
  const unsigned trail = pointer % 188;
  return {static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1)),
          static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41))};
}

std::string euc_jp_bytes(unsigned pointer) {
  return {static_cast<char>(pointer / 94 + 0xA1), static_cast<char>(pointer % 94 + 0xA1)};
}

// For each character of the index, the first pointer that holds it is the one
// written; a later duplicate must decode to the same character but is never
// produced.
TEST(JisEncoders, WriteTheLowestPointerOfEachIndexCharacter) {
  for (unsigned pointer = 0; pointer < text::jis0208_pointer_count; ++pointer) {
    const char32_t code_point = text::jis0208_index[pointer];
    if (code_point == 0 || code_point == 0xFF0D) continue;  // U+2212 shares FF0D; checked below
    unsigned first = 0;
    while (text::jis0208_index[first] != code_point) ++first;
    unsigned first_outside_nec_selected = first;
    while (text::jis0208_index[first_outside_nec_selected] != code_point ||
           (first_outside_nec_selected >= 8272 && first_outside_nec_selected <= 8835)) {
      ++first_outside_nec_selected;
    }
    if (pointer != first && pointer != first_outside_nec_selected) continue;
    const std::string text = utf8_of(code_point);
    if (pointer == first) {
      ASSERT_EQ(euc_jp_of(text), euc_jp_bytes(first)) << "U+" << std::hex << static_cast<unsigned>(code_point);
    }
    if (pointer == first_outside_nec_selected) {
      ASSERT_EQ(shift_jis_of(text), shift_jis_bytes(first_outside_nec_selected))
          << "U+" << std::hex << static_cast<unsigned>(code_point);
    }
  }
}

// Every code point the encoders can write comes back unchanged through the
// decoders; exactly the code points outside the index (and outside the
// single-byte ranges) are written as a character reference.
TEST(JisEncoders, RoundTripThroughTheDecodersOrWriteAReference) {
  std::vector<bool> in_jis0208(0x10000, false);
  for (std::uint16_t code_point : text::jis0208_index) in_jis0208[code_point] = code_point != 0;
  const auto is_katakana = [](char32_t c) { return c >= 0xFF61 && c <= 0xFF9F; };
  for (char32_t code_point = 1; code_point < 0x10000; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    // These three are written as other characters' bytes, by design.
    if (code_point == 0xA5 || code_point == 0x203E || code_point == 0x2212) continue;
    const std::string text = utf8_of(code_point);
    const std::string reference = "&#" + std::to_string(code_point) + ";";
    const bool in_shift_jis = code_point <= 0x80 || is_katakana(code_point) || in_jis0208[code_point];
    const bool in_euc_jp = code_point < 0x80 || is_katakana(code_point) || in_jis0208[code_point];
    const std::string sjis = shift_jis_of(text);
    const std::string euc = euc_jp_of(text);
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(code_point));
    ASSERT_EQ(decode_line(sjis, Encoding::shift_jis), in_shift_jis ? text : reference);
    ASSERT_EQ(decode_line(euc, Encoding::euc_jp), in_euc_jp ? text : reference);
  }
}

struct EncodeCase {
  const char* name;
  std::string text;
  std::string shift_jis;
  std::string euc_jp;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeSpecialCharacters : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeSpecialCharacters, FollowWhatwgRules) {
  EXPECT_EQ(shift_jis_of(GetParam().text), GetParam().shift_jis);
  EXPECT_EQ(euc_jp_of(GetParam().text), GetParam().euc_jp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeSpecialCharacters,
    testing::Values(EncodeCase{"ascii", "id,\"a b\"\r\n", "id,\"a b\"\r\n", "id,\"a b\"\r\n"},
                    EncodeCase{"hiragana_and_kanji", "\xE3\x81\x82\xE4\xBA\x9C", "\x82\xA0\x88\x9F",
                               "\xA4\xA2\xB0\xA1"},
                    EncodeCase{"yen_sign", "\xC2\xA5", "\x5C", "\x5C"},
                    EncodeCase{"overline", "\xE2\x80\xBE", "\x7E", "\x7E"},
                    EncodeCase{"minus_sign_as_fullwidth_hyphen_minus", "\xE2\x88\x92", "\x81\x7C", "\xA1\xDD"},
                    EncodeCase{"halfwidth_katakana", "\xEF\xBD\xA1\xEF\xBE\x9F", "\xA1\xDF", "\x8E\xA1\x8E\xDF"},
                    EncodeCase{"u0080", "\xC2\x80", "\x80", "&#128;"},
                    // U+2170 (small roman numeral one) is at an NEC-selected pointer and
                    // in the IBM extensions: Shift_JIS writes the IBM one (FA 40), EUC-JP
                    // can only write the NEC-selected one (row 92).
                    EncodeCase{"ibm_extension", "\xE2\x85\xB0", "\xFA\x40", "\xFC\xF1"},
                    EncodeCase{"emoji",
                               "a\xF0\x9F\x98\x80"
                               "b",
                               "a&#128512;b", "a&#128512;b"},
                    // U+02D8 (breve) is only in JIS X 0212, which EUC-JP reads but never writes.
                    EncodeCase{"jis0212_only", "\xCB\x98", "&#728;", "&#728;"},
                    EncodeCase{"private_use_not_written", "\xEE\x80\x80", "&#57344;", "&#57344;"},
                    EncodeCase{"malformed_utf8_as_replacement",
                               "a\xFF"
                               "b",
                               "a&#65533;b", "a&#65533;b"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST(JisEncoders, AppendToExistingOutput) {
  std::string out = "x,";
  encode_shift_jis("\xE3\x81\x82", out);
  encode_euc_jp("\xE3\x81\x82", out);
  EXPECT_EQ(out, "x,\x82\xA0\xA4\xA2");
}

}  // namespace
}  // namespace sheetlark
