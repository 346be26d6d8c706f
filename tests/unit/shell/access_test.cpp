// Who gets into the browser mode's server, decided from a request's head: the
// Host that must name the server, the Origin every change must come from, the
// secret in the cookie or the first address, the paths and the size bounds.
#include "shell/http/access.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

namespace sheetlark {
namespace {

// A 32-character lowercase hex secret, the form new_secret produces. kCookie carries it under the
// name sheetlark- plus the port, here 8123.
constexpr std::string_view kSecret = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kCookie = "sheetlark-8123=0123456789abcdef0123456789abcdef";

// The default server for the cases. The cases show that a server whose third field is true accepts
// localhost as its Host, and one whose fourth field is true accepts any IP literal but no DNS
// name.
const ServerAddress kLoopback{"127.0.0.1", 8123, true, false};

// One request and the verdict it must get. With status 0 the route is checked, and the name is
// checked too when it is non-empty. Any other status is the Refusal expected.
struct Case {
  const char* what;
  RequestHead head;
  int status;  // 0: admitted
  Route route = Route::resource;
  std::string name = {};
  ServerAddress server = kLoopback;
};

// By default a GET that passes every check: the valid cookie and a Host naming kLoopback. Passing
// std::nullopt drops the cookie or the Host, so a case can test that one refusal.
RequestHead get(std::string_view target, std::optional<std::string_view> cookie = kCookie,
                std::optional<std::string_view> host = "127.0.0.1:8123") {
  return {"GET", target, host, std::nullopt, cookie, std::nullopt, false};
}

// By default a POST from the server's own origin, with the cookie and a length of 2. A length of
// std::nullopt stands for a request that sends no length.
RequestHead post(std::string_view target, std::optional<std::string_view> origin = "http://127.0.0.1:8123",
                 std::optional<std::uint64_t> length = 2, std::optional<std::string_view> host = "127.0.0.1:8123") {
  return {"POST", target, host, origin, kCookie, length, false};
}

TEST(Access, EachRequestIsAdmittedToItsRouteOrRefusedWithItsStatus) {
  const ServerAddress wildcard{"0.0.0.0", 8123, false, true};
  const ServerAddress v6{"[::1]", 8123, true, false};
  RequestHead chunked_get = get("/");
  // A chunked GET carries a body, which a GET may not have, so it is refused with 400.
  chunked_get.chunked = true;
  RequestHead put = post("/ipc/invoke_info");
  put.method = "PUT";
  // A length of 40 GiB (40 << 30), far above kCommandBodyLimit. It is admitted because the upload
  // route is not held to the command bound.
  RequestHead big_upload = post("/shell/upload?name=a.csv", "http://127.0.0.1:8123", 40ull << 30);

  // Each refused case changes one thing in an otherwise admitted request, so its status belongs to
  // that single check.
  const Case cases[] = {
      // Routes.
      {"the index page", get("/"), 0, Route::resource, "/"},
      {"a client route", get("/editor/sql"), 0, Route::resource, "/editor/sql"},
      {"an escaped file name", get("/assets/a%20b.css"), 0, Route::resource, "/assets/a b.css"},
      {"a command", post("/ipc/invoke_info"), 0, Route::command, "invoke_info"},
      {"an unknown command still reaches the commands (their 404)", post("/ipc/nope"), 0, Route::command, "nope"},
      {"a shell operation", post("/shell/list_folder"), 0, Route::shell_operation, "list_folder"},
      {"an upload", post("/shell/upload?name=x.csv", "http://127.0.0.1:8123", 100), 0, Route::upload, "/shell/upload"},
      {"a large upload is bounded by its length, not the command bound", big_upload, 0, Route::upload, "/shell/upload"},
      {"the event stream", get("/shell/events"), 0, Route::events, "/shell/events"},
      {"a download", get("/shell/download?path=%2Ftmp%2Fa.csv"), 0, Route::download, "/shell/download"},
      {"the first load with the secret", get("/?token=0123456789abcdef0123456789abcdef", std::nullopt), 0,
       Route::landing, "/"},
      {"the first load keeps the address as written, less the secret",
       get("/editor/sql%20x?token=0123456789abcdef0123456789abcdef", std::nullopt), 0, Route::landing,
       "/editor/sql%20x"},
      {"the secret in the address wins over an old cookie",
       get("/editor/sql?token=0123456789abcdef0123456789abcdef", "sheetlark-8123=stale"), 0, Route::landing,
       "/editor/sql"},
      {"the cookie among others", get("/", "a=1; sheetlark-8123=0123456789abcdef0123456789abcdef; b=2"), 0},
      {"localhost names a loopback server", get("/", kCookie, "localhost:8123"), 0},
      {"host names are not case-sensitive", get("/", kCookie, "LocalHost:8123"), 0},
      {"an IPv6 loopback server", get("/", kCookie, "[::1]:8123"), 0, Route::resource, "/", v6},
      {"a server on every address takes any IP literal", get("/", kCookie, "192.168.1.20:8123"), 0, Route::resource,
       "/", wildcard},

      // The secret.
      {"no secret at all", get("/", std::nullopt), 401},
      {"a wrong cookie", get("/", "sheetlark-8123=0123456789abcdef0123456789abcdee"), 401},
      {"a shorter cookie", get("/", "sheetlark-8123=0123"), 401},
      {"another port's cookie", get("/", "sheetlark-9999=0123456789abcdef0123456789abcdef"), 401},
      {"a wrong secret in the address", get("/?token=0000", std::nullopt), 401},
      {"a secret in the address of a POST does not count",
       {"POST", "/ipc/invoke_info?token=0123456789abcdef0123456789abcdef", "127.0.0.1:8123", "http://127.0.0.1:8123",
        std::nullopt, 2, false},
       401},

      // The Host header.
      {"no Host", get("/", kCookie, std::nullopt), 421},
      {"a DNS name that resolves here", get("/", kCookie, "attacker.example:8123"), 421},
      {"another port", get("/", kCookie, "127.0.0.1:8124"), 421},
      {"no port", get("/", kCookie, "127.0.0.1"), 421},
      {"localhost does not name a server on another address",
       get("/", kCookie, "localhost:8123"),
       421,
       Route::resource,
       "",
       {"192.168.1.20", 8123, false, false}},
      {"a DNS name does not name a server on every address", get("/", kCookie, "attacker.example:8123"), 421,
       Route::resource, "", wildcard},
      {"a port with trailing garbage", get("/", kCookie, "127.0.0.1:8123x"), 421},

      // The Origin of changes.
      {"a POST without Origin", post("/ipc/invoke_info", std::nullopt), 403},
      {"a POST from a foreign page", post("/ipc/invoke_info", "http://attacker.example"), 403},
      {"a POST from another port", post("/ipc/invoke_info", "http://127.0.0.1:9999"), 403},
      {"a POST from an opaque origin", post("/ipc/invoke_info", "null"), 403},
      {"a POST from https of the same host", post("/ipc/invoke_info", "https://127.0.0.1:8123"), 403},

      // Methods, paths, sizes.
      {"PUT", put, 405},
      {"a command by GET", get("/ipc/invoke_info"), 405},
      {"a shell operation by GET", get("/shell/version"), 405},
      {"a POST to a page", post("/index.html"), 405},
      {"a climb out of the resources", get("/../etc/passwd"), 404},
      {"an escaped climb", get("/assets/%2e%2e/%2E%2E/etc/passwd"), 404},
      {"a backslash", get("/assets\\..\\x"), 404},
      {"an escaped NUL", get("/index.html%00.png"), 404},
      {"an escaped line break", get("/%0d%0aSet-Cookie:%20x=1"), 404},
      {"a landing with an escaped line break", get("/%0d%0aX:1?token=0123456789abcdef0123456789abcdef", std::nullopt),
       404},
      {"an absolute-form target", get("http://127.0.0.1:8123/"), 400},
      {"a GET with a body", chunked_get, 400},
      {"a command body beyond its bound", post("/ipc/invoke_update", "http://127.0.0.1:8123", kCommandBodyLimit + 1),
       413},
      {"a shell body beyond its bound", post("/shell/list_folder", "http://127.0.0.1:8123", kShellBodyLimit + 1), 413},
      {"an upload without a length", post("/shell/upload?name=a.csv", "http://127.0.0.1:8123", std::nullopt), 411},
  };
  for (const Case& c : cases) {
    // admit returns a variant holding either an Admission or a Refusal.
    const Verdict verdict = admit(c.server, kSecret, c.head);
    if (c.status == 0) {
      const auto* admitted = std::get_if<Admission>(&verdict);
      // When a case is wrongly refused, the message names the status it got, so the check that
      // refused it can be found.
      ASSERT_NE(admitted, nullptr) << c.what << ": refused with " << std::get<Refusal>(verdict).status;
      EXPECT_EQ(admitted->route, c.route) << c.what;
      // Cases that leave name empty check the route only.
      if (!c.name.empty()) {
        EXPECT_EQ(admitted->name, c.name) << c.what;
      }
    } else {
      const auto* refused = std::get_if<Refusal>(&verdict);
      ASSERT_NE(refused, nullptr) << c.what << ": admitted";
      EXPECT_EQ(refused->status, c.status) << c.what;
      // Every refusal must carry a text as well as its status.
      EXPECT_FALSE(refused->text.empty()) << c.what;
    }
  }
}

// Browsers do not keep cookies apart by port, so the cookie name carries the port. Servers on
// different ports of one host then keep separate cookies.
TEST(Access, TheCookieIsHttpOnlyAndStrictAndNamedAfterThePort) {
  EXPECT_EQ(session_cookie(8123, kSecret),
            "sheetlark-8123=0123456789abcdef0123456789abcdef; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(landing_address(kLoopback, kSecret), "http://127.0.0.1:8123/?token=0123456789abcdef0123456789abcdef");
  EXPECT_EQ(landing_address({"0.0.0.0", 80, false, true}, "s"), "http://127.0.0.1:80/?token=s");
  EXPECT_EQ(landing_address({"[::]", 80, false, true}, "s"), "http://[::1]:80/?token=s");
}

// Twenty secrets must all differ and each be 32 lowercase hex characters. same_secret is false for
// texts of different length, including an empty one.
TEST(Access, SecretsAreLongRandomAndDifferent) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    Result<std::string> secret = new_secret();
    ASSERT_TRUE(secret) << secret.error();
    EXPECT_EQ(secret->size(), 32u);  // 128 bits as hex
    EXPECT_EQ(secret->find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(*secret);
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_TRUE(same_secret("abc", "abc"));
  EXPECT_FALSE(same_secret("abc", "abd"));
  EXPECT_FALSE(same_secret("abc", "abcd"));
  EXPECT_FALSE(same_secret("", "a"));
}

TEST(Access, QueryParametersAreDecoded) {
  struct QueryCase {
    std::string_view target;
    std::string_view key;
    std::optional<std::string> expected;
  };
  // Percent escapes decode to UTF-8, + becomes a space and %2B a plus. A key with no = or with
  // nothing after it gives the empty string, an absent key gives nullopt, anything after # is
  // ignored, and a malformed escape such as %zz is kept as written.
  const QueryCase cases[] = {
      {"/shell/upload?name=%E3%83%87%E3%83%BC%E3%82%BF.csv", "name", "データ.csv"},
      {"/x?a=1&name=a+b%2Bc", "name", "a b+c"},
      {"/x?name=", "name", ""},
      {"/x?name", "name", ""},
      {"/x?other=1", "name", std::nullopt},
      {"/x", "name", std::nullopt},
      {"/x?name=a#name=b", "name", "a"},
      {"/x?name=%zz", "name", "%zz"},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(query_parameter(c.target, c.key), c.expected) << c.target;
}

}  // namespace
}  // namespace sheetlark
