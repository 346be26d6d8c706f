// What both window shells decide alike about a /shell/ request: refusals by
// status, the arguments read, and what a new window must hold.
#include "shell/shell_call.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace sheetlark {
namespace {

TEST(ShellCall, ArgumentsAreReadOrRefusedWithTheirStatus) {
  struct Case {
    const char* what;
    bool known;
    bool from_main;
    std::string body;
    // The HTTP status the refusal must carry. Zero means the arguments are read successfully.
    int status;  // 0: read
    std::string message = {};
  };
  // The checks run in order. An unknown operation gives 404 before anything else is looked at,
  // even though its body "[" is not JSON. Then a caller other than the main window gives 403. Then
  // a body that is not a JSON object gives 400. An empty body is read as an empty object.
  const Case cases[] = {
      {"an object", true, true, R"({"title":"a"})", 0},
      {"no body", true, true, "", 0},
      {"unknown before anything else", false, false, "[", 404, "unknown shell operation: op"},
      {"another window", true, false, "{}", 403, "the shell operation op is granted to the main window only"},
      {"not JSON", true, true, "{", 400, "the arguments are not a JSON object"},
      {"an array", true, true, "[1]", 400, "the arguments are not a JSON object"},
      {"a text", true, true, R"("x")", 400, "the arguments are not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether the operation is known and whether the call came from the main window are passed in
    // as flags, so this function only ranks them against the body.
    auto args = shell_call_arguments("op", c.known, c.from_main, c.body);
    if (c.status == 0) {
      ASSERT_TRUE(std::holds_alternative<OrderedJson>(args));
      EXPECT_TRUE(std::get<OrderedJson>(args).is_object());
    } else {
      ASSERT_TRUE(std::holds_alternative<ShellRefusal>(args));
      EXPECT_EQ(std::get<ShellRefusal>(args).status, c.status);
      EXPECT_EQ(std::get<ShellRefusal>(args).message, c.message);
    }
  }
}

TEST(ShellCall, AWindowNeedsAFreeLabelAndAnAddressInsideTheProgram) {
  // Only "main" is taken, so any other label counts as free.
  const auto in_use = [](std::string_view label) { return label == "main"; };
  struct Case {
    const char* what;
    const char* args;
    std::string refusal;  // empty: accepted
  };
  // A window must have a label that is not already in use. Its url must be an address inside the
  // program: a path is accepted, while a full address with a scheme and a host is refused and
  // quoted back in the message. Every refusal here has status 400.
  const Case cases[] = {
      {"no label", R"({"url":"/editor"})", "a window needs a label"},
      {"label in use", R"({"label":"main"})", "a window labelled main is already open"},
      {"another origin", R"({"label":"w","url":"https://example.com/"})",
       "a window shows only addresses inside the program: https://example.com/"},
      {"a path", R"({"label":"w","url":"/editor/sql","title":"SQL"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto request = window_request(OrderedJson::parse(c.args), in_use);
    if (c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<WindowSpec>(request));
    } else {
      ASSERT_TRUE(std::holds_alternative<ShellRefusal>(request));
      EXPECT_EQ(std::get<ShellRefusal>(request).status, 400);
      EXPECT_EQ(std::get<ShellRefusal>(request).message, c.refusal);
    }
  }
}

TEST(ShellCall, WindowSizesOutsideAnyScreenFallBack) {
  const auto none = [](std::string_view) { return false; };
  struct Case {
    const char* size;
    int width;
  };
  // A width must be a positive JSON number. Zero, a negative value, a JSON string, and 1e300
  // (which no int can hold) all fall back to 800. A large value that fits, 100000, is kept as it
  // is, and 2.5 is cut down to 2.
  const Case cases[] = {{"640", 640},   {"0", 800},         {"-5", 800}, {"\"640\"", 800},
                        {"1e300", 800}, {"100000", 100000}, {"2.5", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The size is pasted raw into the JSON text, so "\"640\"" arrives as a JSON string, not a
    // number. The height is never given, so it must take its default of 600.
    auto request = window_request(OrderedJson::parse(std::string(R"({"label":"w","width":)") + c.size + "}"), none);
    ASSERT_TRUE(std::holds_alternative<WindowSpec>(request));
    EXPECT_EQ(std::get<WindowSpec>(request).width, c.width);
    EXPECT_EQ(std::get<WindowSpec>(request).height, 600);
  }
}

}  // namespace
}  // namespace sheetlark
