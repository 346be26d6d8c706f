// Decoding of single lines: the WHATWG decoders' handling of malformed input
// (which bytes one U+FFFD replaces, which bytes are read again), the index
// areas that are not plain table look-ups, and the per-line byte order mark
// rule of non-UTF-8 files.
#include <gtest/gtest.h>

#include <string>

#include "text/encoding.h"

namespace sheetlark {
namespace {

using namespace std::string_literals;

// U+FFFD written as UTF-8, the text one malformed sequence becomes.
const std::string fffd = "\xEF\xBF\xBD";

struct DecodeCase {
  const char* name;
  Encoding encoding;
  std::string bytes;
  std::string text;  // expected UTF-8
};

// Lets gtest name a failing case by its name instead of dumping its raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeLine : public testing::TestWithParam<DecodeCase> {};

// Uses the overload that returns a new string. The overload that fills a caller's buffer is
// checked against it at the end of this file.
TEST_P(DecodeLine, GivesWhatwgText) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(decode_line(c.bytes, c.encoding), c.text);
}

// The UTF-8 decoder emits one U+FFFD for the valid start of a sequence that then breaks, and reads
// the breaking byte again. After E0 the next byte must be A0–BF, after ED 80–9F and after F4
// 80–8F. So in the overlong, surrogate and above-10FFFF cases the lead alone is an error, and each
// following continuation byte is a lone error too: three, three and four U+FFFD. C0, C1 and F5 are
// never leads. FF and FE are invalid bytes here, so a UTF-16 mark is not recognised. The
// sixteen-byte ASCII run checks that an error after a long plain stretch is still found in its
// place.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeLine,
    testing::Values(DecodeCase{"utf8_ascii", Encoding::utf8, "id,name,\"x\"", "id,name,\"x\""},
                    DecodeCase{"utf8_well_formed", Encoding::utf8, "\xE5\x90\x8D,\xF0\x9F\x98\x80",
                               "\xE5\x90\x8D,\xF0\x9F\x98\x80"},
                    // A truncated sequence is one U+FFFD; the byte that broke it is read again.
                    DecodeCase{"utf8_truncated_then_ascii", Encoding::utf8,
                               "\xF0\x90\x80"
                               "A",
                               fffd + "A"},
                    DecodeCase{"utf8_overlong_e0", Encoding::utf8, "\xE0\x80\x80", fffd + fffd + fffd},
                    DecodeCase{"utf8_surrogate_ed", Encoding::utf8, "\xED\xA0\x80", fffd + fffd + fffd},
                    DecodeCase{"utf8_above_10ffff", Encoding::utf8, "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
                    DecodeCase{"utf8_c0_c1_f5", Encoding::utf8, "\xC0\xAF\xF5", fffd + fffd + fffd},
                    DecodeCase{"utf8_cut_at_end", Encoding::utf8, "ab\xE3\x81", "ab" + fffd},
                    DecodeCase{"utf8_error_after_long_ascii_run", Encoding::utf8, "abcdefghijklmnop\x80q",
                               "abcdefghijklmnop" + fffd + "q"},
                    // After the first line, a UTF-8 file's lines keep a leading U+FEFF.
                    DecodeCase{"utf8_later_bom_kept", Encoding::utf8,
                               "\xEF\xBB\xBF"
                               "a",
                               "\xEF\xBB\xBF"
                               "a"},
                    DecodeCase{"utf8_utf16_bom_not_sniffed", Encoding::utf8,
                               "\xFF\xFE"
                               "a",
                               fffd + fffd + "a"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The ASCII pair "B0" stands for bytes 0x42 0x30. Read low byte first, that is the code unit
// 0x3042, and "0B" is the same unit read high byte first. A lead surrogate not followed by a
// trail, or a trail on its own, gives one U+FFFD, and the unit after it is decoded normally. In
// the last case, D800 followed by the lead D83D is an error, and D83D then forms a pair with DE00.
INSTANTIATE_TEST_SUITE_P(
    Utf16, DecodeLine,
    testing::Values(DecodeCase{"utf16le_text", Encoding::utf16le, "a\0,\0B0"s, "a,\xE3\x81\x82"},
                    DecodeCase{"utf16be_text", Encoding::utf16be, "\0a\0,0B"s, "a,\xE3\x81\x82"},
                    DecodeCase{"utf16le_pair", Encoding::utf16le, "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
                    DecodeCase{"utf16le_lone_lead_then_unit", Encoding::utf16le,
                               "\x00\xD8"
                               "a\0"s,
                               fffd + "a"},
                    DecodeCase{"utf16le_lone_trail", Encoding::utf16le,
                               "\x00\xDC"
                               "a\0"s,
                               fffd + "a"},
                    DecodeCase{"utf16le_lead_at_end", Encoding::utf16le, "a\0\x00\xD8"s, "a" + fffd},
                    DecodeCase{"utf16le_odd_final_byte", Encoding::utf16le, "a\0b"s, "a" + fffd},
                    // A lead surrogate and an odd byte at the end are one error together.
                    DecodeCase{"utf16le_lead_then_odd_byte", Encoding::utf16le,
                               "\x00\xD8"
                               "b"s,
                               fffd},
                    DecodeCase{"utf16be_lone_lead_then_lead_pair", Encoding::utf16be, "\xD8\x00\xD8\x3D\xDE\x00"s,
                               fffd + "\xF0\x9F\x98\x80"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Bytes 00–80 stand for themselves, so 5C and 7E stay backslash and tilde. A1–DF give halfwidth
// katakana, while A0 and FD–FF are errors. For a pair whose trail is out of range or has no
// mapping, one U+FFFD is emitted; an ASCII trail is read again, and any other trail is consumed.
// Worked pointer for F9 FC: (F9−C1)·188 + (FC−41) = 56·188 + 187 = 10715, giving U+E000 + 10715 −
// 8836 = U+E757. F0 40 gives pointer 8836 and so U+E000.
INSTANTIATE_TEST_SUITE_P(
    ShiftJis, DecodeLine,
    testing::Values(
        DecodeCase{"sjis_kana_and_kanji", Encoding::shift_jis, "\x82\xA0,\x88\x9F", "\xE3\x81\x82,\xE4\xBA\x9C"},
        DecodeCase{"sjis_single_bytes", Encoding::shift_jis, "\x5C\x7E\x80\xA1\xDF",
                   "\\~\xC2\x80\xEF\xBD\xA1\xEF\xBE\x9F"},
        DecodeCase{"sjis_bad_single_bytes", Encoding::shift_jis, "\xA0\xFD\xFE\xFF", fffd + fffd + fffd + fffd},
        // An unmapped pair with an ASCII trail gives the comma back.
        DecodeCase{"sjis_unmapped_pair_keeps_ascii", Encoding::shift_jis, "\x85\x40,", fffd + "@,"},
        DecodeCase{"sjis_bad_trail_ascii", Encoding::shift_jis, "\x81,a", fffd + ",a"},
        DecodeCase{"sjis_bad_trail_non_ascii", Encoding::shift_jis,
                   "\x81\xFD"
                   "a",
                   fffd + "a"},
        DecodeCase{"sjis_lead_at_end", Encoding::shift_jis, "a\x81", "a" + fffd},
        // Pointers 8836-10715 (lead F0-F9) are the user-defined area.
        DecodeCase{"sjis_user_defined_first", Encoding::shift_jis, "\xF0\x40", "\xEE\x80\x80"},
        DecodeCase{"sjis_user_defined_last", Encoding::shift_jis, "\xF9\xFC", "\xEE\x9D\x97"},
        DecodeCase{"sjis_ibm_extension", Encoding::shift_jis, "\xFA\x40", "\xE2\x85\xB0"},
        DecodeCase{"sjis_nec_row13", Encoding::shift_jis, "\x87\x40", "\xE2\x91\xA0"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A1–FE pairs are looked up as JIS X 0208. 8E followed by A1–DF is halfwidth katakana at U+FF61 +
// (byte − A1), so B1 gives U+FF71. 8F begins a three-byte JIS X 0212 sequence. A bad or unmapped
// second or third byte gives one U+FFFD, and an ASCII byte there is read again. 80–8D, A0 and FF
// are errors as leads, and a lead cut off by the line's end is one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    EucJp, DecodeLine,
    testing::Values(DecodeCase{"euc_kana_and_kanji", Encoding::euc_jp, "\xA4\xA2,\xB0\xA1",
                               "\xE3\x81\x82,\xE4\xBA\x9C"},
                    DecodeCase{"euc_halfwidth_katakana", Encoding::euc_jp, "\x8E\xB1", "\xEF\xBD\xB1"},
                    DecodeCase{"euc_jis0212", Encoding::euc_jp, "\x8F\xA2\xAF", "\xCB\x98"},
                    DecodeCase{"euc_jis0212_unmapped", Encoding::euc_jp,
                               "\x8F\xA1\xA1"
                               "a",
                               fffd + "a"},
                    DecodeCase{"euc_jis0212_ascii_third", Encoding::euc_jp, "\x8F\xA2,", fffd + ","},
                    DecodeCase{"euc_jis0212_cut", Encoding::euc_jp, "a\x8F\xA2", "a" + fffd},
                    DecodeCase{"euc_8e_out_of_range_non_ascii", Encoding::euc_jp,
                               "\x8E\xE0"
                               "a",
                               fffd + "a"},
                    DecodeCase{"euc_8e_ascii", Encoding::euc_jp, "\x8E,", fffd + ","},
                    DecodeCase{"euc_pair_with_ascii_trail", Encoding::euc_jp, "\xA4,", fffd + ","},
                    DecodeCase{"euc_unmapped_pair", Encoding::euc_jp,
                               "\xA9\xA1"
                               "a",
                               fffd + "a"},
                    DecodeCase{"euc_c1_bytes", Encoding::euc_jp, "\x80\x8D\xA0\xFF", fffd + fffd + fffd + fffd},
                    DecodeCase{"euc_lead_at_end", Encoding::euc_jp, "a\xA4", "a" + fffd}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Lines of non-UTF-8 files go through the WHATWG "decode": a byte order mark
// at the start of the line wins over the file's encoding and is removed.
INSTANTIATE_TEST_SUITE_P(LineBom, DecodeLine,
                         testing::Values(DecodeCase{"sjis_line_with_utf8_bom", Encoding::shift_jis,
                                                    "\xEF\xBB\xBF\xE3\x81\x82", "\xE3\x81\x82"},
                                         DecodeCase{"sjis_line_with_utf16le_bom", Encoding::shift_jis,
                                                    "\xFF\xFE"
                                                    "a\0"s,
                                                    "a"},
                                         DecodeCase{"euc_line_with_utf16be_bom", Encoding::euc_jp, "\xFE\xFF\0a"s, "a"},
                                         DecodeCase{"utf16le_line_with_utf16be_bom", Encoding::utf16le, "\xFE\xFF\0a"s,
                                                    "a"},
                                         DecodeCase{"utf16be_line_with_utf8_bom", Encoding::utf16be,
                                                    "\xEF\xBB\xBF"
                                                    "ab",
                                                    "ab"},
                                         DecodeCase{"utf16le_line_with_second_bom", Encoding::utf16le,
                                                    "\xFF\xFE\xFF\xFE"
                                                    "a\0"s,
                                                    "\xEF\xBB\xBF"
                                                    "a"},
                                         DecodeCase{"sjis_ef_bb_only", Encoding::shift_jis, "\xEF\xBB", fffd}),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// One buffer is reused across lines in different encodings. Each call replaces the content rather
// than appending to it, and 256 bytes reserved up front is room for every line here, so the data
// pointer must never move.
TEST(DecodeLineBuffer, ReplacesContentAndReusesCapacity) {
  std::string out;
  out.reserve(256);
  const char* storage = out.data();
  const std::pair<Encoding, std::string> lines[] = {
      {Encoding::utf8, "a fairly long first line, longer than the next"},
      {Encoding::utf8, "b\xFF"},
      {Encoding::shift_jis, "\x82\xA0\x82\xA2"},
      {Encoding::euc_jp, "\xA4\xA2"},
      {Encoding::utf16le, "a\0"s},
      {Encoding::utf8, ""},
  };
  for (const auto& [encoding, bytes] : lines) {
    decode_line(bytes, encoding, out);
    EXPECT_EQ(out, decode_line(bytes, encoding));
    EXPECT_EQ(out.data(), storage) << "decoding reallocated a buffer that had room";
  }
  // The last line is empty, so the content left by the earlier lines must be cleared.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace sheetlark
