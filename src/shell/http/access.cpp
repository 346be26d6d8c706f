/*
 * Decides from a request's head alone whether the HTTP server answers it and by which route, and
 * provides the secret, cookie and landing-address helpers that decision uses. admit checks in a
 * fixed order: the Host header, the method, a POST's Origin, the path's shape, the secret from
 * token or cookie, the path's segments, a GET's lack of body, then the route and its body bound.
 * The first failing check decides the refusal. Everything is pure string work except new_secret,
 * which reads the system's random source.
 */
#include "shell/http/access.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "shell/http/name_rules.h"
#include "shell/http/system_services.h"
#include "shell/resources.h"

namespace sheetlark {

namespace {

constexpr std::string_view kCommandPrefix = "/ipc/";
constexpr std::string_view kShellPrefix = "/shell/";

// Maps a status to its refusal text; any status not listed becomes 404.
Refusal refuse(int status) {
  switch (status) {
    case 400: return {400, "リクエストを読み取れません。"};
    case 401:
      return {401, "秘密の鍵がありません。sheetlark --serve が表示したアドレス (…/?token=…) を開いてください。"};
    case 403: return {403, "このサーバーのページ以外からの変更は受け付けません。"};
    case 405: return {405, "このメソッドは使えません。"};
    case 411: return {411, "アップロードには長さ (Content-Length) が必要です。"};
    case 413: return {413, "リクエストが大きすぎます。"};
    case 421: return {421, "このサーバーは別のアドレスで待ち受けています。"};
    default: return {404, "見つかりません。"};
  }
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_ipv4_literal(std::string_view text) {
  int parts = 0;
  while (!text.empty()) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned value = 256;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() || value > 255) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
    if (text.empty()) return false;
  }
  return parts == 4;
}

// Only a shape check: brackets, at least one colon inside, and nothing but hex digits, colons and
// dots, so "[::1]" passes.
bool is_ipv6_literal(std::string_view text) {  // "[...]" as a Host header writes it
  if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
  const std::string_view inside = text.substr(1, text.size() - 2);
  return inside.find(':') != std::string_view::npos && std::all_of(inside.begin(), inside.end(), [](unsigned char c) {
           return std::isxdigit(c) || c == ':' || c == '.';
         });
}

// The Host header names this server: its address (or, bound to loopback,
// "localhost"; bound to every address, any IP literal) and its port.
bool names_this_server(const ServerAddress& server, std::string_view host) {
  // The port is taken after the last colon, so "[::1]:8080" splits into "[::1]" and "8080". A host
  // ending in ']' is a bracketed address with no port and is refused.
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == host.size() || host.back() == ']') return false;
  const std::string_view name = host.substr(0, colon);
  const std::string_view port_text = host.substr(colon + 1);
  unsigned port = 0;
  auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // The port must be all digits and equal the bound port, so a Host without a port never names the
  // server.
  if (error != std::errc() || end != port_text.data() + port_text.size() || port != server.port) return false;
  const std::string hostname = lower(name);
  // Names are compared case-insensitively.
  if (hostname == lower(server.host)) return true;
  if (server.loopback && hostname == "localhost") return true;
  return server.wildcard && (is_ipv4_literal(hostname) || is_ipv6_literal(hostname));
}

// Returns the value of the first pair whose name matches exactly, with spaces stripped before the
// name and after the value. In "a=1; sheetlark-8080=abc" the name sheetlark-8080 gives "abc".
std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      std::string_view value = pair.substr(equals + 1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      return std::string(value);
    }
    if (semicolon == std::string_view::npos) break;
    header.remove_prefix(semicolon + 1);
  }
  return std::nullopt;
}

// A path that reaches only the packed files: no dot segments, backslashes or
// control characters (a line break would end a header it is copied into),
// also when written with escapes. Only resources are looked up by path, but a
// path that tries to climb out is refused rather than answered with the index
// page.
bool is_plain_path(std::string_view raw_path) {
  // The path is decoded first, so "%2e%2e" or "%0a" is caught just like ".." or a line break.
  const std::string path = percent_decoded(raw_path, false);
  if (path.empty() || path.front() != '/') return false;
  if (path.find('\\') != std::string::npos || has_control_character(path)) return false;
  std::string_view rest = std::string_view(path).substr(1);
  // Each segment between slashes is checked, including an empty one after a trailing slash.
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (is_dot_segment(segment)) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

// Of the shell paths only the event stream and the download are GETs. Any other GET under /shell/
// or /ipc/ is 405, and every other path goes to the resource lookup.
Verdict route_get(std::string_view path) {
  if (path == "/shell/events") return Admission{Route::events, std::string(path)};
  if (path == "/shell/download") return Admission{Route::download, std::string(path)};
  if (path.starts_with(kShellPrefix) || path.starts_with(kCommandPrefix)) return refuse(405);
  return Admission{Route::resource, std::string(path)};
}

// Commands and shell operations get fixed body bounds. An upload without Content-Length is 411;
// otherwise its declared length is its bound, so the 413 check in admit can never refuse it.
Verdict route_post(const RequestHead& head, std::string_view path) {
  if (path.starts_with(kCommandPrefix)) {
    return Admission{Route::command, std::string(path.substr(kCommandPrefix.size())), kCommandBodyLimit};
  }
  if (path == "/shell/upload") {
    if (!head.content_length) return refuse(411);
    return Admission{Route::upload, std::string(path), *head.content_length};
  }
  if (path.starts_with(kShellPrefix)) {
    return Admission{Route::shell_operation, std::string(path.substr(kShellPrefix.size())), kShellBodyLimit};
  }
  return refuse(405);
}

}  // namespace

Verdict admit(const ServerAddress& server, std::string_view secret, const RequestHead& head) {
  // Checked before anything else, so a wrong or missing Host is answered 421 whatever else the
  // request holds.
  if (!head.host || !names_this_server(server, *head.host)) return refuse(421);
  const bool get = head.method == "GET";
  // Only GET and POST are served; any other method is 405 before the Origin or the secret is
  // looked at.
  if (!get && head.method != "POST") return refuse(405);
  // A change must come from a page of this server; a browser names the page's
  // origin on every POST, and a foreign page cannot forge it.
  if (!get && (!head.origin || lower(*head.origin) != "http://" + lower(*head.host))) return refuse(403);

  const std::string_view target = head.target;
  // The path ends at the first '?' or '#': for "/ipc/run?x=1" it is "/ipc/run".
  const std::string_view raw_path = target.substr(0, target.find_first_of("?#"));
  if (raw_path.empty() || raw_path.front() != '/') return refuse(400);

  const std::optional<std::string> cookie =
      head.cookie ? cookie_value(*head.cookie, cookie_name(server.port)) : std::nullopt;
  // The token is read only on a GET, so a POST must carry the cookie.
  const std::optional<std::string> token = get ? query_parameter(target, "token") : std::nullopt;
  // A matching token or a matching cookie admits. A wrong token with the right cookie still
  // passes, but as an ordinary request, not a landing.
  const bool landing = token && same_secret(*token, secret);
  if (!landing && !(cookie && same_secret(*cookie, secret))) return refuse(401);

  // The path is checked only after the secret, so a request without the secret gets 401 whatever
  // its path.
  if (!is_plain_path(raw_path)) return refuse(404);
  const std::string path = percent_decoded(raw_path, false);
  // A GET must carry no body, whether chunked or with a positive Content-Length.
  if (get && (head.chunked || head.content_length.value_or(0) > 0)) return refuse(400);
  // The page without the secret, its address kept as the browser wrote it.
  if (landing) return Admission{Route::landing, std::string(raw_path)};

  // Routes use the decoded path, while a landing keeps the raw one.
  Verdict verdict = get ? route_get(path) : route_post(head, path);
  // Only a POST with a declared length is measured here; a chunked POST has no length in its head,
  // so this check does not apply to it.
  if (auto* admitted = std::get_if<Admission>(&verdict);
      admitted && !get && head.content_length && *head.content_length > admitted->body_limit) {
    return refuse(413);
  }
  return verdict;
}

// When the random source fails no secret is made; the caller gets an internal error instead.
Result<std::string> new_secret() {
  std::optional<std::string> text = random_hex(16);
  if (!text) return Error(ErrorKind::internal, "the system's random source cannot be read");
  return *text;
}

bool same_secret(std::string_view a, std::string_view b) {
  // A length mismatch returns at once. Equal lengths are XORed byte by byte with every byte
  // visited, and any difference leaves a nonzero bit.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string cookie_name(unsigned short port) { return "sheetlark-" + std::to_string(port); }

// HttpOnly keeps page scripts from reading the cookie, SameSite=Strict keeps other sites' requests
// from sending it, and Path=/ covers every route.
std::string session_cookie(unsigned short port, std::string_view secret) {
  return cookie_name(port) + "=" + std::string(secret) + "; Path=/; HttpOnly; SameSite=Strict";
}

// Only the part between '?' and '#' is searched. The first pair whose decoded key matches wins,
// and a key without '=' gives an empty value: in "/?a&token=ab+c" the token is "ab c".
std::optional<std::string> query_parameter(std::string_view target, std::string_view key) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (percent_decoded(pair.substr(0, equals), true) == key) {
      return equals == std::string_view::npos ? std::string() : percent_decoded(pair.substr(equals + 1), true);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string landing_address(const ServerAddress& server, std::string_view secret) {
  // Bound to every address, the server is also reachable on this machine's loopback.
  std::string host = server.host;
  if (server.wildcard) host = server.host.starts_with('[') ? "[::1]" : "127.0.0.1";
  return "http://" + host + ":" + std::to_string(server.port) + "/?token=" + std::string(secret);
}

}  // namespace sheetlark
