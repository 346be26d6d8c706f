// Who may use the server and for what, decided from a request's head alone
// (before any body is read). The server is a door into the user's files and
// into free SQL, so every request must
//   - name the server in its Host header (the bound address and port; a DNS
//     name that merely resolves here, as in DNS rebinding, is refused),
//   - carry the run's secret: the HttpOnly, SameSite=Strict cookie that the
//     first page load sets from the address's `token`,
//   - when it changes anything (POST), come from the server's own origin,
//   - fit the route's size bound.
// Nothing here does I/O, so every rule is tested as a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.h"

namespace sheetlark {

struct ServerAddress {
  std::string host;  // the bound address as a URL writes it: "127.0.0.1", "[::1]"
  unsigned short port = 0;
  bool loopback = false;  // "localhost" names it too
  bool wildcard = false;  // bound to every address (0.0.0.0, ::): any IP literal names it
};

struct RequestHead {
  std::string_view method;
  std::string_view target;
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> cookie;
  std::optional<std::uint64_t> content_length;
  bool chunked = false;
};

enum class Route {
  landing,          // GET with the secret in `token`: set the cookie, drop it from the address
  resource,         // GET of a packed UI file
  events,           // GET /shell/events: the page's event stream
  download,         // GET /shell/download?path=...: a file an export wrote
  command,          // POST /ipc/<command>
  shell_operation,  // POST /shell/<operation>
  upload,           // POST /shell/upload?name=...: a file from the browser
};

struct Admission {
  Route route;
  std::string name;  // the command or operation; the path without the query for landing and resources
  std::uint64_t body_limit = 0;
};

struct Refusal {
  int status;
  std::string text;
};

using Verdict = std::variant<Admission, Refusal>;

// Bodies larger than these are refused (413) before they are read. A large
// paste commits its rows as statements in one command; 512 MiB is far beyond
// the largest seen. An upload is bounded by its declared length instead.
inline constexpr std::uint64_t kCommandBodyLimit = 512ull << 20;
inline constexpr std::uint64_t kShellBodyLimit = 1ull << 20;

Verdict admit(const ServerAddress& server, std::string_view secret, const RequestHead& head);

// A new secret of 128 bits from the system's random source, as hex text.
Result<std::string> new_secret();

// Compares in time that depends only on the lengths, so a guess learns
// nothing from how long its refusal took.
bool same_secret(std::string_view a, std::string_view b);

// The cookie carries the port in its name: cookies are kept per host, not per
// port, and two servers on one machine must not overwrite each other's.
std::string cookie_name(unsigned short port);
std::string session_cookie(unsigned short port, std::string_view secret);

// The value of `key` in the target's query, percent-decoded ('+' is a space).
std::optional<std::string> query_parameter(std::string_view target, std::string_view key);

// The address a user opens: http://HOST:PORT/?token=SECRET
std::string landing_address(const ServerAddress& server, std::string_view secret);

}  // namespace sheetlark
