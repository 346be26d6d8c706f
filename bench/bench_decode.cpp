// Decoding throughput of decode_line, the inner loop of an import: lines
// shaped like CSV rows (10 columns, about 130 bytes) are decoded one by one
// into a reused buffer, as the import does. Prints MB/s of input per encoding.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace {

using sheetlark::Encoding;

// 64u << 20 is 67,108,864 bytes. make_lines keeps adding rows until the encoded total reaches at
// least this, so each data set holds just over that much input in any encoding, with a row count
// that depends on the encoding.
constexpr std::size_t target_bytes = 64u << 20;  // per data set

// A CSV row of ten columns; `japanese` puts a kana/kanji name in two columns.
std::string make_row(std::mt19937& rng, bool japanese) {
  // Each entry is UTF-8 bytes. make_row picks them with number(rng) % 4, and make_lines re-encodes
  // the whole row for Shift_JIS and EUC-JP.
  static const char* const names[] = {"\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E",  // 山田太郎
                                      "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89",              // さくら
                                      "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD",              // 東京都
                                      "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"};             // テスト
  // One distribution gives every draw, from 0 to 999999, and the % operators narrow it where
  // needed.
  std::uniform_int_distribution<int> number(0, 999999);
  std::string row = std::to_string(number(rng));
  row += ",2024-05-";
  // The day is 10 + draw % 20, so it stays in 10..29 and always has two digits; a draw of 123457
  // gives 17 and the day 27.
  row += std::to_string(10 + number(rng) % 20);
  row += japanese ? std::string(",") + names[number(rng) % 4] + names[number(rng) % 4] : ",Jonathan Smithers";
  row += ",";
  row += std::to_string(number(rng)) + "." + std::to_string(number(rng) % 100);
  row += japanese ? std::string(",\"") + names[number(rng) % 4] + "\"" : ",\"Springfield, IL\"";
  row += ",true,ACME-" + std::to_string(number(rng));
  row += ",some free text in the notes column,";
  row += std::to_string(number(rng)) + ",last";
  return row;
}

// Appends a zero byte after each byte, which matches UTF-16LE only for 7-bit ASCII. main pairs
// utf16le only with ASCII rows.
std::string utf16le_of_ascii(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::vector<std::string> make_lines(bool japanese, Encoding encoding) {
  // The fixed seed makes every data set with the same `japanese` flag draw the same rows, so the
  // encodings are compared on the same text.
  std::mt19937 rng(42);
  std::vector<std::string> lines;
  std::size_t total = 0;
  while (total < target_bytes) {
    const std::string row = make_row(rng, japanese);
    std::string bytes;
    switch (encoding) {
      case Encoding::shift_jis: sheetlark::encode_shift_jis(row, bytes); break;
      case Encoding::euc_jp: sheetlark::encode_euc_jp(row, bytes); break;
      case Encoding::utf16le: bytes = utf16le_of_ascii(row); break;
      // The rows are already UTF-8, so any other encoding takes them unchanged.
      default: bytes = row; break;
    }
    total += bytes.size();
    lines.push_back(std::move(bytes));
  }
  return lines;
}

void bench(const char* label, bool japanese, Encoding encoding) {
  const std::vector<std::string> lines = make_lines(japanese, encoding);
  std::size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size();
  // out is reused for every line and every round, as the import does, so its capacity stays and
  // later decodes need not grow it.
  std::string out;
  out.reserve(4096);
  // The best of five rounds is kept, and the start value of 1e9 makes the first round replace it.
  double best_seconds = 1e9;
  std::size_t checksum = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& line : lines) {
      sheetlark::decode_line(line, encoding, out);
      // Summing the output sizes makes every decode's result feed the printed checksum; only its
      // last three digits are printed.
      checksum += out.size();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best_seconds = std::min(best_seconds, elapsed.count());
  }
  // MB/s is input bytes / 1e6 / best seconds: for example, 67.1 MB decoded in 0.5 s prints 134.2.
  std::printf("%-34s %8.1f MB/s  (%zu lines, %.1f MB, avg %.0f B/line, checksum %zu)\n", label,
              static_cast<double>(bytes) / 1e6 / best_seconds, lines.size(), static_cast<double>(bytes) / 1e6,
              static_cast<double>(bytes) / static_cast<double>(lines.size()), checksum % 1000);
}

}  // namespace

int main() {
  bench("UTF-8, ASCII rows", false, Encoding::utf8);
  bench("UTF-8, rows with Japanese", true, Encoding::utf8);
  bench("Shift_JIS, rows with Japanese", true, Encoding::shift_jis);
  bench("Shift_JIS, ASCII rows", false, Encoding::shift_jis);
  bench("EUC-JP, rows with Japanese", true, Encoding::euc_jp);
  bench("UTF-16LE, ASCII rows", false, Encoding::utf16le);
  return 0;
}
