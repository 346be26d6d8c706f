// Command-line face of the text decoders and encoders for the conformance
// test (text_conformance.test.mjs), which compares it with independent WHATWG
// implementations in Node. Reads one request per line on stdin and answers
// one line per request on stdout; byte strings are hex, "-" when empty.
//
//   d <encoding> <hex>   raw decoder of that encoding -> UTF-8 hex
//   l <encoding> <hex>   decode_line (with its per-line BOM sniffing) -> UTF-8 hex
//   e <encoding> <hex>   encoder (shift_jis or euc-jp) of UTF-8 input -> hex
//   t <hex>              detect_encoding -> "<encoding> <bom length>"
//
// <encoding> is utf-8, utf-16le, utf-16be, shift_jis or euc-jp.
#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
#include <optional>
#include <sstream>
#include <string>

#include "text/decoders.h"
#include "text/encoding.h"

namespace {

using sheetlark::Encoding;

std::optional<Encoding> encoding_named(const std::string& name) {
  if (name == "utf-8") return Encoding::utf8;
  if (name == "utf-16le") return Encoding::utf16le;
  if (name == "utf-16be") return Encoding::utf16be;
  if (name == "shift_jis") return Encoding::shift_jis;
  if (name == "euc-jp") return Encoding::euc_jp;
  return std::nullopt;
}

const char* name_of(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8: return "utf-8";
    case Encoding::utf16le: return "utf-16le";
    case Encoding::utf16be: return "utf-16be";
    case Encoding::shift_jis: return "shift_jis";
    case Encoding::euc_jp: return "euc-jp";
  }
  return "?";
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

void append_hex(std::string& out, const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  if (bytes.empty()) out += '-';
  for (unsigned char byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
  }
}

void decode_raw(const std::string& bytes, Encoding encoding, std::string& out) {
  namespace text = sheetlark::text;
  switch (encoding) {
    case Encoding::utf8: text::decode_utf8(bytes, out); return;
    case Encoding::utf16le: text::decode_utf16(bytes, false, out); return;
    case Encoding::utf16be: text::decode_utf16(bytes, true, out); return;
    case Encoding::shift_jis: text::decode_shift_jis(bytes, out); return;
    case Encoding::euc_jp: text::decode_euc_jp(bytes, out); return;
  }
}

}  // namespace

int main() {
#if defined(_WIN32)
  // The reader compares bytes: no LF turned into CR LF on the way out (or in).
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  std::string request;
  std::string answer;
  std::string result;
  while (std::getline(std::cin, request)) {
    std::istringstream fields(request);
    std::string command, first, second;
    fields >> command >> first >> second;
    answer.clear();
    if (command == "t") {
      const sheetlark::DetectedEncoding detected = sheetlark::detect_encoding(from_hex(first));
      answer += name_of(detected.encoding);
      answer += ' ';
      answer += std::to_string(detected.bom_length);
    } else if (const auto encoding = encoding_named(first); encoding && command == "d") {
      decode_raw(from_hex(second), *encoding, result);
      append_hex(answer, result);
    } else if (encoding && command == "l") {
      sheetlark::decode_line(from_hex(second), *encoding, result);
      append_hex(answer, result);
    } else if (encoding && command == "e" && (*encoding == Encoding::shift_jis || *encoding == Encoding::euc_jp)) {
      result.clear();
      if (*encoding == Encoding::shift_jis) {
        sheetlark::encode_shift_jis(from_hex(second), result);
      } else {
        sheetlark::encode_euc_jp(from_hex(second), result);
      }
      append_hex(answer, result);
    } else {
      std::cerr << "text_codec_tool: bad request: " << request << '\n';
      return 2;
    }
    answer += '\n';
    std::cout << answer;
  }
  return 0;
}
