// The lookup rule that maps a requested path to a packed UI file, its
// expansion (Brotli, or stored as it is), and the content type served with
// each kind of file.
#include "shell/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sheetlark {
namespace {

// "<p>こんにちは</p>" twice, compressed with Brotli (quality 11).
constexpr char kGreeting[] =
    "\x1b\x2b\x00\xf8\x1d\x09\x76\xac\x83\xf1\xc8\x86\x03\xe5\xb8\x0f\x0f\x6c\xc0\x01\x73\x83\x06\x34\x0f\xd7\x0b\x5c"
    "\x4c\x15\x25\xf4\x0e\x45\x0c\xc5\xf3\x00";
// The packed length is the array's size less the NUL that the string literal adds at its end.
// Counting this way keeps the zero bytes inside the data, which strlen would stop at.
constexpr std::size_t kGreetingPacked = sizeof kGreeting - 1;
// The expanded length comes from the text below. "<p>" is 3 bytes, five three-byte characters are
// 15 and "</p>" is 4, so one copy is 22 bytes and two copies are 44.
constexpr std::size_t kGreetingSize = 44;

// Every entry shares the same compressed bytes, so the lookup cases compare paths only. Packing is
// left at PackedResource's default, which the expansion cases below show expand_resource treats as
// compressed.
PackedResource entry(std::string_view path) { return {path, kGreeting, kGreetingPacked, kGreetingSize}; }

// Both "/report" and "/report.html" are present, so the choice between a path and the path with
// ".html" added can be seen. "/assets/a b.css" holds a space, for the percent-escape case.
const std::vector<PackedResource> kTable = {
    entry("/index.html"),      entry("/favicon.png"), entry("/about.html"),
    entry("/docs/index.html"), entry("/assets/a.js"), entry("/assets/a b.css"),
    entry("/vs/loader.js"),    entry("/report"),      entry("/report.html"),
};

// A miss becomes the text "(none)", so a failing comparison prints a readable value rather than
// comparing a null pointer.
std::string_view found(std::string_view target) {
  const PackedResource* resource = find_resource(kTable, target);
  return resource ? resource->path : std::string_view("(none)");
}

TEST(ResourceLookup, FirstMatchWinsThenTheIndexPage) {
  struct Case {
    std::string_view target;
    std::string_view expected;
  };
  // A target is matched as given, then with ".html" added, then as a folder's "/index.html".
  // Before matching, a query or fragment is cut off, percent escapes are decoded and a missing
  // leading slash is supplied. Any target that still matches nothing gets the index page, so a
  // client-side route loads the app.
  const Case cases[] = {
      {"/favicon.png", "/favicon.png"},
      {"/assets/a.js", "/assets/a.js"},
      {"/report", "/report"},  // the path itself before path + ".html"
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/editor/sql", "/index.html"},  // a client-side route
      {"/assets/missing.js", "/index.html"},
      {"/assets/a.js?v=3", "/assets/a.js"},
      {"/about?tab=1#top", "/about.html"},
      {"/assets/a%20b.css", "/assets/a b.css"},
      {"assets/a.js", "/assets/a.js"},
      {"/FAVICON.PNG", "/index.html"},  // names are case-sensitive
      {"/favicon.png.html", "/index.html"},
  };
  // The target is streamed after a failure, so the message says which case broke.
  for (const Case& c : cases) EXPECT_EQ(found(c.target), c.expected) << c.target;
}

// The fallback needs "/index.html" in the table. Without it, a miss returns null rather than some
// other entry.
TEST(ResourceLookup, NothingWithoutAnIndexPage) {
  const std::vector<PackedResource> no_index = {entry("/a.js")};
  // Addresses are compared: the lookup hands back a pointer into the vector it was given.
  EXPECT_EQ(find_resource(no_index, "/a.js"), &no_index[0]);
  EXPECT_EQ(find_resource(no_index, "/b.js"), nullptr);
}

constexpr std::string_view kGreetingText = "<p>こんにちは</p><p>こんにちは</p>";

TEST(ResourceExpansion, GivesBackTheOriginalBytes) {
  // A stored entry declares equal packed and expanded sizes, and its bytes must come back
  // unchanged.
  const PackedResource stored{"/index.html", kGreetingText.data(), kGreetingText.size(), kGreetingText.size(),
                              Packing::stored};
  Result<std::string> plain = expand_resource(stored);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain.value(), kGreetingText);

  // The same entry either expands or fails depending on SHEETLARK_RESOURCES_BROTLI, so the
  // expectation is chosen at compile time by that macro.
  Result<std::string> text = expand_resource(entry("/index.html"));
#if SHEETLARK_RESOURCES_BROTLI
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text.value(), kGreetingText);
#else
  // A program built without the decoder packs its resources stored; a
  // compressed entry is an error that says why, not garbage served.
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().find("no Brotli decoder"), std::string::npos) << text.error();
#endif
}

TEST(ResourceExpansion, RejectsDamagedOrMislabelledData) {
  // Only the first half of the compressed stream, so the decoder sees the data end early and must
  // refuse rather than return part of the text.
  const std::string damaged = std::string(kGreeting, kGreetingPacked / 2);
  // Sizes are checked both ways: one byte fewer or one byte more than the real expansion is
  // refused. Plain text under the default (compressed) packing is refused, and so is a stored
  // entry whose declared size differs from its byte count.
  const PackedResource cases[] = {
      {"/cut.html", damaged.data(), damaged.size(), kGreetingSize},
      {"/short.html", kGreeting, kGreetingPacked, kGreetingSize - 1},
      {"/long.html", kGreeting, kGreetingPacked, kGreetingSize + 1},
      {"/plain.html", "plain text", 10, 10},
      {"/stored-short.html", "plain text", 10, 11, Packing::stored},
  };
  for (const PackedResource& resource : cases) {
    Result<std::string> text = expand_resource(resource);
    ASSERT_FALSE(text) << resource.path;
    // Each refusal names the resource's path, so the message points at the file that is broken.
    EXPECT_NE(text.error().find(resource.path), std::string::npos);
  }
}

TEST(ContentType, ByExtension) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  };
  // Only the extension after the last dot of the last path segment counts, and case does not
  // matter (".CSS"). So ".js.map" is read as "map", a dot in a folder name is ignored, and
  // ".tar.gz" ends in the unlisted "gz", which gives the octet-stream fallback.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-3f2a.js", "text/javascript; charset=utf-8"},
      {"/vs/editor.worker.mjs", "text/javascript; charset=utf-8"},
      {"/assets/index.CSS", "text/css; charset=utf-8"},
      {"/favicon.png", "image/png"},
      {"/icon.svg", "image/svg+xml"},
      {"/assets/bootstrap-icons.woff2", "font/woff2"},
      {"/assets/bootstrap-icons.woff", "font/woff"},
      {"/vs/codicon.ttf", "font/ttf"},
      {"/vs/nls.messages.ja.json", "application/json"},
      {"/assets/index.js.map", "application/json"},
      {"/favicon.ico", "image/x-icon"},
      {"/assets/sqlite.wasm", "application/wasm"},
      {"/LICENSE", "application/octet-stream"},
      {"/v1.0/readme", "application/octet-stream"},  // the dot is in a folder name
      {"/archive.tar.gz", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path), c.expected) << c.path;
}

TEST(ContentType, MediaTypeDropsParameters) {
  // The parameters and the "; " before them are dropped. A type without parameters comes back
  // whole.
  EXPECT_EQ(media_type_of("text/html; charset=utf-8"), "text/html");
  EXPECT_EQ(media_type_of("image/png"), "image/png");
}

}  // namespace
}  // namespace sheetlark
