// Fuzz target for encoding detection and line decoding. The input is one line
// of a file. Checked on every input:
// - detection: a byte order mark decides with its length; a well-formed UTF-8
//   sample gives UTF-8; otherwise EUC-JP only with fewer replacement
//   characters than Shift_JIS;
// - every decoder gives well-formed UTF-8, and the same text into a reused
//   buffer as into a fresh one;
// - UTF-8 and UTF-16 decoding equal plain transcriptions of the WHATWG
//   decoders written here byte by byte (the library's decoders skip ASCII runs
//   and copy well-formed stretches whole);
// - the Shift_JIS and EUC-JP encoders read malformed UTF-8 as the WHATWG
//   decoder does, write only bytes their decoders read without error, and are
//   stable: encoding the decoding of their output gives the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "../fuzz_support.h"
#include "text/decoders.h"
#include "text/encoding.h"

namespace sheetlark {
namespace {

using fuzz::escaped;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

struct ReferenceText {
  std::string text;
  std::size_t errors = 0;
  bool cut_at_end = false;  // the input ended inside a sequence
};

// The WHATWG UTF-8 decoder, step by step as the standard writes it.
ReferenceText reference_utf8(std::string_view bytes) {
  ReferenceText out;
  char32_t code_point = 0;
  int needed = 0, seen = 0;
  unsigned lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (b <= 0x7F) {
        out.text.push_back(static_cast<char>(b));
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        code_point = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code_point = b & 0xF;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = b & 0x7;
      } else {
        out.text += kReplacement;
        ++out.errors;
      }
      continue;
    }
    if (b < lower || b > upper) {
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.text += kReplacement;
      ++out.errors;
      --i;  // the byte is read again
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (b & 0x3F);
    if (++seen == needed) {
      append_utf8(out.text, code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  if (needed != 0) {
    out.text += kReplacement;
    ++out.errors;
    out.cut_at_end = true;
  }
  return out;
}

// The WHATWG shared UTF-16 decoder.
std::string reference_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  int lead_byte = -1;
  char32_t lead_surrogate = 0;
  for (unsigned char b : bytes) {
    if (lead_byte < 0) {
      lead_byte = b;
      continue;
    }
    char32_t unit =
        big_endian ? (static_cast<char32_t>(lead_byte) << 8) | b : (static_cast<char32_t>(b) << 8) | lead_byte;
    lead_byte = -1;
    if (lead_surrogate != 0) {
      const char32_t lead = lead_surrogate;
      lead_surrogate = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      out += kReplacement;  // and the unit is read again below
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += kReplacement;
    } else {
      append_utf8(out, unit);
    }
  }
  if (lead_byte >= 0 || lead_surrogate != 0) out += kReplacement;
  return out;
}

std::size_t count_replacements(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(kReplacement); at != std::string_view::npos; at = text.find(kReplacement, at + 3)) {
    ++count;
  }
  return count;
}

bool well_formed(std::string_view text) { return reference_utf8(text).errors == 0; }

const char* name_of(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8: return "UTF-8";
    case Encoding::utf16le: return "UTF-16LE";
    case Encoding::utf16be: return "UTF-16BE";
    case Encoding::shift_jis: return "Shift_JIS";
    case Encoding::euc_jp: return "EUC-JP";
  }
  return "?";
}

void check_detection(std::string_view line) {
  const DetectedEncoding detected = detect_encoding(line);
  const std::string said = std::string(name_of(detected.encoding)) + " with a mark of " +
                           std::to_string(detected.bom_length) + " for " + escaped(line.substr(0, 64));
  if (line.starts_with("\xFE\xFF")) {
    FUZZ_CHECK(detected.encoding == Encoding::utf16be && detected.bom_length == 2, said);
    return;
  }
  if (line.starts_with("\xFF\xFE")) {
    FUZZ_CHECK(detected.encoding == Encoding::utf16le && detected.bom_length == 2, said);
    return;
  }
  if (line.starts_with("\xEF\xBB\xBF")) {
    FUZZ_CHECK(detected.encoding == Encoding::utf8 && detected.bom_length == 3, said);
    return;
  }
  FUZZ_CHECK(detected.bom_length == 0, said);
  const std::string_view sample = line.substr(0, 2048);
  const ReferenceText as_utf8 = reference_utf8(sample);
  // A character cut by the sample's end does not count against UTF-8.
  const bool utf8 = as_utf8.errors == 0 || (as_utf8.errors == 1 && as_utf8.cut_at_end && line.size() > sample.size());
  if (utf8) {
    FUZZ_CHECK(detected.encoding == Encoding::utf8, said);
    return;
  }
  const std::size_t euc_jp_errors = count_replacements(decode_line(sample, Encoding::euc_jp));
  const std::size_t shift_jis_errors = count_replacements(decode_line(sample, Encoding::shift_jis));
  const Encoding expected = euc_jp_errors < shift_jis_errors ? Encoding::euc_jp : Encoding::shift_jis;
  FUZZ_CHECK(detected.encoding == expected, said + ", EUC-JP errors " + std::to_string(euc_jp_errors) +
                                                ", Shift_JIS errors " + std::to_string(shift_jis_errors));
}

// What decode_line must give: the file's decoder, or for a non-UTF-8 file the
// decoder of a byte order mark that starts the line.
std::string expected_line(std::string_view bytes, Encoding encoding) {
  if (encoding != Encoding::utf8) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return reference_utf8(bytes.substr(3)).text;
    if (bytes.starts_with("\xFE\xFF")) return reference_utf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFF\xFE")) return reference_utf16(bytes.substr(2), false);
  }
  switch (encoding) {
    case Encoding::utf8: return reference_utf8(bytes).text;
    case Encoding::utf16le: return reference_utf16(bytes, false);
    case Encoding::utf16be: return reference_utf16(bytes, true);
    case Encoding::shift_jis:
    case Encoding::euc_jp: break;
  }
  return {};  // no reference for the legacy decoders: only their other checks apply
}

void check_decoding(std::string_view line) {
  std::string reused = "left over from an earlier line \xE3\x81\x82";
  for (Encoding encoding :
       {Encoding::utf8, Encoding::utf16le, Encoding::utf16be, Encoding::shift_jis, Encoding::euc_jp}) {
    const std::string text = decode_line(line, encoding);
    const std::string context = std::string(name_of(encoding)) + " of " + escaped(line.substr(0, 64)) + " gave " +
                                escaped(std::string_view(text).substr(0, 64));
    FUZZ_CHECK(well_formed(text), context);
    decode_line(line, encoding, reused);
    FUZZ_CHECK(reused == text, context + "; into a reused buffer " + escaped(reused.substr(0, 64)));
    const bool legacy = encoding == Encoding::shift_jis || encoding == Encoding::euc_jp;
    const bool marked =
        line.starts_with("\xEF\xBB\xBF") || line.starts_with("\xFE\xFF") || line.starts_with("\xFF\xFE");
    if (!legacy || marked) {
      const std::string expected = expected_line(line, encoding);
      FUZZ_CHECK(text == expected, context + "; expected " + escaped(std::string_view(expected).substr(0, 64)));
    }
  }
}

void check_encoder(std::string_view raw, Encoding encoding) {
  auto encode = [encoding](std::string_view text) {
    std::string out;
    if (encoding == Encoding::shift_jis) {
      encode_shift_jis(text, out);
    } else {
      encode_euc_jp(text, out);
    }
    return out;
  };
  const std::string encoded = encode(raw);
  const std::string context = std::string(name_of(encoding)) + " encoding of " + escaped(raw.substr(0, 64));
  // Malformed UTF-8 is read as the WHATWG decoder reads it.
  FUZZ_CHECK(encode(reference_utf8(raw).text) == encoded, context);
  const std::string decoded = decode_line(encoded, encoding);
  if (!encoded.starts_with("\xEF\xBB\xBF") && !encoded.starts_with("\xFE\xFF") && !encoded.starts_with("\xFF\xFE")) {
    FUZZ_CHECK(count_replacements(decoded) == 0, context + " decodes with errors: " + escaped(decoded.substr(0, 64)));
    FUZZ_CHECK(encode(decoded) == encoded, context + " is not stable: " + escaped(decoded.substr(0, 64)));
  }
}

}  // namespace
}  // namespace sheetlark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  sheetlark::check_detection(line);
  sheetlark::check_decoding(line);
  // The encoders take the line as UTF-8 text and as the text a legacy decoder
  // makes of it, which holds every character that decoder can produce.
  for (sheetlark::Encoding encoding : {sheetlark::Encoding::shift_jis, sheetlark::Encoding::euc_jp}) {
    sheetlark::check_encoder(line, encoding);
    sheetlark::check_encoder(sheetlark::decode_line(line, encoding), encoding);
  }
  return 0;
}
