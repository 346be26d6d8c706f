/*
 * Finds a statement's kind from its leading keywords without parsing the SQL. TokenReader walks
 * the text once, and peek() rewinds to where it stood. statement_kind reads the first word, then
 * either passes a WITH clause through skip_with_clause to reach the verb after it, or for CREATE,
 * DROP and ALTER passes qualifier words to name the object.
 */
#include "query/statement_kind.h"

#include <array>

namespace sheetlark {

namespace {

// A small reader of SQL tokens, as far as finding the leading keywords needs:
// words, quoted names and texts, parenthesised groups (skipped whole) and
// single punctuation characters. White space and comments are skipped.
class TokenReader {
 public:
  // A group token spans a whole parenthesised text, nested groups included. next() returns end
  // once the text is used up, and again on every later call.
  enum class Kind { word, quoted, group, punctuation, end };
  struct Token {
    Kind kind;
    // A view into the text given to the constructor, so that text must outlive the reader and its
    // tokens.
    std::string_view text;
  };

  explicit TokenReader(std::string_view sql) : sql_(sql) {}

  Token next() {
    skip_filler();
    if (at_ >= sql_.size()) return {Kind::end, {}};
    const std::size_t start = at_;
    const char c = sql_[at_];
    // Digits count as word characters, so a number such as 42 reads as a word token.
    if (is_word_char(c)) {
      while (at_ < sql_.size() && is_word_char(sql_[at_])) ++at_;
      return {Kind::word, sql_.substr(start, at_ - start)};
    }
    // The token keeps its quotes; a quote left open runs to the end of the text.
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      skip_quoted();
      return {Kind::quoted, sql_.substr(start, at_ - start)};
    }
    if (c == '(') {
      skip_group();
      return {Kind::group, sql_.substr(start, at_ - start)};
    }
    ++at_;
    return {Kind::punctuation, sql_.substr(start, 1)};
  }

  Token peek() {
    const std::size_t saved = at_;
    Token token = next();
    at_ = saved;
    return token;
  }

 private:
  // Letters, digits, "_", "$" and every byte of a non-ASCII character, as in
  // SQLite's identifiers.
  static bool is_word_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
  }

  void skip_filler() {
    while (at_ < sql_.size()) {
      const char c = sql_[at_];
      if (c == ' ' || (c >= '\t' && c <= '\r')) {
        ++at_;
      } else if (sql_.substr(at_, 2) == "--") {
        const std::size_t newline = sql_.find('\n', at_);
        at_ = newline == std::string_view::npos ? sql_.size() : newline + 1;
      } else if (sql_.substr(at_, 2) == "/*") {
        const std::size_t close = sql_.find("*/", at_ + 2);
        at_ = close == std::string_view::npos ? sql_.size() : close + 2;
      } else {
        return;
      }
    }
  }

  // A quote doubled inside a quoted text stands for itself; "[" closes with "]".
  void skip_quoted() {
    const char open = sql_[at_];
    const char close = open == '[' ? ']' : open;
    ++at_;
    while (at_ < sql_.size()) {
      // For 'it''s', reading goes on past the doubled quote to the last one. A ']' is never
      // doubled, so '[a]]' closes at its first ']'.
      if (sql_[at_++] != close) continue;
      if (close != ']' && at_ < sql_.size() && sql_[at_] == close) {
        ++at_;
        continue;
      }
      return;
    }
  }

  void skip_group() {
    // Starts on the '(' with depth 0, which the first character raises to 1. Quoted texts and
    // comments are passed whole, so a ')' inside 'a)b' does not close the group; an unbalanced
    // group runs to the end.
    int depth = 0;
    while (at_ < sql_.size()) {
      skip_filler();
      if (at_ >= sql_.size()) return;
      const char c = sql_[at_];
      if (c == '\'' || c == '"' || c == '`' || c == '[') {
        skip_quoted();
        continue;
      }
      ++at_;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return;
    }
  }

  std::string_view sql_;
  std::size_t at_ = 0;
};

// Only ASCII letters change, so a word with non-ASCII bytes never equals a keyword.
std::string upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool is_word(const TokenReader::Token& token, std::string_view keyword) {
  return token.kind == TokenReader::Kind::word && upper(token.text) == keyword;
}

// Skips a WITH clause after its keyword: [RECURSIVE] name [(columns)] AS
// [NOT] [MATERIALIZED] (select), repeated after commas. False when the text
// does not follow that form.
bool skip_with_clause(TokenReader& reader) {
  // Trace for WITH t(a) AS (SELECT 1) UPDATE x: the name t, the group (a), AS and the group
  // (SELECT 1) are passed. The peeked UPDATE is no comma, so true is returned with the reader left
  // on UPDATE.
  if (is_word(reader.peek(), "RECURSIVE")) reader.next();
  for (;;) {
    const TokenReader::Token name = reader.next();
    if (name.kind != TokenReader::Kind::word && name.kind != TokenReader::Kind::quoted) return false;
    if (reader.peek().kind == TokenReader::Kind::group) reader.next();
    if (!is_word(reader.next(), "AS")) return false;
    if (is_word(reader.peek(), "NOT")) reader.next();
    if (is_word(reader.peek(), "MATERIALIZED")) reader.next();
    if (reader.next().kind != TokenReader::Kind::group) return false;
    const TokenReader::Token after = reader.peek();
    if (after.kind != TokenReader::Kind::punctuation || after.text != ",") return true;
    reader.next();
  }
}

}  // namespace

std::string statement_kind(std::string_view sql) {
  TokenReader reader(sql);
  TokenReader::Token first = reader.next();
  while (first.kind == TokenReader::Kind::punctuation && first.text == ";") first = reader.next();
  if (first.kind != TokenReader::Kind::word) return {};
  const std::string keyword = upper(first.text);

  if (keyword == "WITH") {
    // A WITH clause the reader cannot pass, or one followed by no word, is reported as WITH
    // itself.
    if (!skip_with_clause(reader)) return keyword;
    const TokenReader::Token verb = reader.next();
    return verb.kind == TokenReader::Kind::word ? upper(verb.text) : keyword;
  }
  if (keyword == "CREATE" || keyword == "DROP" || keyword == "ALTER") {
    // CREATE TEMP TABLE t gives CREATE TABLE, and CREATE UNIQUE INDEX gives CREATE INDEX. A group
    // or punctuation where the object should be leaves the bare keyword.
    static constexpr std::array<std::string_view, 4> kQualifiers = {"TEMP", "TEMPORARY", "UNIQUE", "VIRTUAL"};
    for (;;) {
      const TokenReader::Token word = reader.next();
      if (word.kind != TokenReader::Kind::word) return keyword;
      const std::string object = upper(word.text);
      bool qualifier = false;
      for (std::string_view q : kQualifiers) qualifier = qualifier || object == q;
      if (!qualifier) return keyword + " " + object;
    }
  }
  return keyword;
}

bool counts_changes(std::string_view kind) {
  return kind == "INSERT" || kind == "REPLACE" || kind == "UPDATE" || kind == "DELETE";
}

}  // namespace sheetlark
