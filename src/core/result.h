// Errors are carried as values up to the command boundary, where their text
// becomes the rejection of the call (or the message of an error event).
// `Result<T>` holds either a value or an `Error`; `Status` is the value-less
// form. An error has a kind beside its message, so callers decide by kind and
// leave the text, which the user reads, alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sheetlark {

enum class ErrorKind {
  database,             // SQLite refused; `code` is its extended result code
  lock_refused,         // the connection lock is unusable
  bad_argument,         // a call's arguments: decoding, operators, directions, literals
  multiple_statements,  // a text that must hold one statement holds more
  returned_results,     // a statement run for its effect yielded rows
  file,                 // a file could not be created, opened, read or written
  too_large,            // input beyond what a sheet can hold (columns, cell size)
  cancelled,            // the work was stopped because its sheet was closed
  internal,             // an unexpected exception caught at a thread or command boundary
};

struct Error {
  Error(ErrorKind kind, std::string message, int code = 0) : kind(kind), message(std::move(message)), code(code) {}

  ErrorKind kind;
  std::string message;
  int code;  // SQLite's extended result code for ErrorKind::database, else 0
  // Where in the caller's SQL text the fault lies, in bytes, for a command
  // that was asked to say so (the query console's); the call's rejection then
  // carries it beside the message.
  std::optional<std::size_t> sql_offset = std::nullopt;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& failure() const { return std::get<1>(state_); }
  const std::string& error() const { return failure().message; }
  ErrorKind kind() const { return failure().kind; }

 private:
  std::variant<T, Error> state_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}
  template <class T>
  static Status of(const Result<T>& result) {
    return result ? Status() : Status(result.failure());
  }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& failure() const { return *error_; }
  const std::string& error() const { return error_->message; }
  ErrorKind kind() const { return error_->kind; }

 private:
  std::optional<Error> error_;
};

}  // namespace sheetlark
