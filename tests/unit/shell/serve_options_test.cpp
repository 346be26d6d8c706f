// The browser mode's command line: the options after --serve, then the files.
#include "shell/http/serve_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sheetlark {
namespace {

TEST(ServeOptions, OptionsThenFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string bind;
    unsigned short port;
    bool open_browser;
    std::vector<std::string> files;
  };
  // With no options the server binds the loopback address with port 0 and opens the browser. A
  // value is taken either as the next argument or after "=". Parsing stops at "--" or at the first
  // argument that is not an option, and every argument from there on, option-like or not, is a
  // file.
  const Case cases[] = {
      {{}, "127.0.0.1", 0, true, {}},
      {{"a.csv", "b.csv"}, "127.0.0.1", 0, true, {"a.csv", "b.csv"}},
      {{"--port", "8080", "a.csv"}, "127.0.0.1", 8080, true, {"a.csv"}},
      {{"--port=65535"}, "127.0.0.1", 65535, true, {}},
      {{"--bind", "0.0.0.0", "--no-browser"}, "0.0.0.0", 0, false, {}},
      {{"--bind=::1", "--port", "1"}, "::1", 1, true, {}},
      // After `--`, and after the first file, everything is a file.
      {{"--", "--port", "x.csv"}, "127.0.0.1", 0, true, {"--port", "x.csv"}},
      {{"a.csv", "--port", "9"}, "127.0.0.1", 0, true, {"a.csv", "--port", "9"}},
  };
  for (const Case& c : cases) {
    Result<ServeOptions> options = parse_serve_options(c.args);
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->bind_address, c.bind);
    EXPECT_EQ(options->port, c.port);
    EXPECT_EQ(options->open_browser, c.open_browser);
    EXPECT_EQ(options->files, c.files);
  }
}

TEST(ServeOptions, MistakesAreRefusedWithTheirReason) {
  // Each case is refused: a value that is missing or empty, a port of 0, above 65535, with
  // trailing characters or with a sign, an unknown option, or a value given to the flag
  // --no-browser.
  const std::vector<std::vector<std::string>> cases = {
      {"--port"},  {"--port", "0"}, {"--port", "65536"}, {"--port", "80x"}, {"--port", "-1"},
      {"--port="}, {"--bind"},      {"--bind="},         {"--verbose"},     {"--no-browser=yes"},
  };
  for (const auto& args : cases) {
    Result<ServeOptions> options = parse_serve_options(args);
    ASSERT_FALSE(options) << args.front();
    // Only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(options.error().empty());
  }
}

}  // namespace
}  // namespace sheetlark
