// Which file starts read as text: every encoding the program reads passes
// (UTF-16 with its NUL bytes too, told by its byte order mark), and binary
// formats do not, also those without a NUL byte in their first block.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/encoding.h"

namespace sheetlark {
namespace {

std::string utf16le(const std::u16string& text, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string utf16be(const std::u16string& text) {
  std::string out = "\xFE\xFF";
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

// Bytes as a compressed file holds them, without the NUL bytes that would
// give it away at once.
std::string noise(std::size_t size) {
  std::mt19937 engine(20);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string out;
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<char>(byte(engine)));
  return out;
}

TEST(LooksLikeText, TextInEveryEncodingReadAndNotBinaryFiles) {
  const std::string csv = "日付,品名,数量\n2023/09/08,りんご,3\n2023/09/09,みかん,12\n";
  std::string shift_jis, euc_jp;
  encode_shift_jis(csv, shift_jis);
  encode_euc_jp(csv, euc_jp);
  const std::u16string wide = u"日付,品名\r\n2023/09/08,りんご\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
    bool text;
  };
  const Case cases[] = {
      {"UTF-8", csv, true, true},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + csv, true, true},
      {"UTF-8 cut inside a character", csv.substr(0, csv.size() - 8), false, true},
      {"Shift_JIS", shift_jis, true, true},
      {"EUC-JP", euc_jp, true, true},
      {"UTF-16LE with its mark", utf16le(wide, true), true, true},
      {"UTF-16BE with its mark", utf16be(wide), true, true},
      {"an empty file", "", true, true},
      {"tabs, CR LF and a form feed", "a\tb\r\nc\fd\r\n", true, true},
      {"one stray control character", "a,b\n\x01,c\n", true, true},
      {"gzip", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) + noise(500), false, false},
      {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, false},
      {"noise without a NUL byte", noise(4096), false, false},
      {"text with one NUL byte", std::string("a,b\n\0,c\n", 8), true, false},
      {"UTF-16LE without a mark", utf16le(wide, false), true, false},
      {"control characters throughout", "\x02\x03\x04,\x05\x06\n\x07\x0E\x0F,\x10\x11\n", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_text(c.bytes, c.whole), c.text) << c.what;
}

}  // namespace
}  // namespace sheetlark
