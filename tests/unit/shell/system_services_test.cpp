// When the browser mode opens the default browser on Linux: with a display of
// this machine's desktop, not over SSH (the user sits at another machine) nor
// without any display (a server, a container).
#include "shell/http/system_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#if !defined(_WIN32)

namespace sheetlark {
namespace {

// Applies one case's environment variables and, on destruction, puts back what each held before,
// including being unset. This way later cases and tests see the process's own environment.
class Environment {
 public:
  explicit Environment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied into a string before set runs, because the pointer getenv returned
      // need not stay valid after a later setenv or unsetenv.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) set(name, value);
  }

 private:
  // nullopt means the variable must be absent, which differs from setting it to the empty string.
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // The value each touched variable had before the constructor ran, keyed by name, with nullopt
  // for unset.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SystemServices, ABrowserOpensOnlyInADesktopSessionOfThisMachine) {
  using Env = std::map<std::string, std::optional<std::string>>;
  const auto none = std::nullopt;
  struct Case {
    const char* what;
    Env env;
    bool desktop;
  };
  // A desktop session needs DISPLAY or WAYLAND_DISPLAY set to a non-empty value. A set
  // SSH_CONNECTION makes the answer false even when a forwarded X display is present. Every case
  // sets all four variables, so none leaks in from the machine running the tests.
  const Case cases[] = {
      {"X11", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", none}, {"SSH_CONNECTION", none}, {"SSH_CLIENT", none}}, true},
      {"Wayland",
       {{"DISPLAY", none}, {"WAYLAND_DISPLAY", "wayland-0"}, {"SSH_CONNECTION", none}, {"SSH_CLIENT", none}},
       true},
      {"no display",
       {{"DISPLAY", none}, {"WAYLAND_DISPLAY", none}, {"SSH_CONNECTION", none}, {"SSH_CLIENT", none}},
       false},
      {"an empty display",
       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", none}, {"SSH_CONNECTION", none}, {"SSH_CLIENT", none}},
       false},
      {"SSH with a forwarded display",
       {{"DISPLAY", "localhost:10.0"},
        {"WAYLAND_DISPLAY", none},
        {"SSH_CONNECTION", "10.0.0.2 5000 10.0.0.1 22"},
        {"SSH_CLIENT", none}},
       false},
  };
  for (const Case& c : cases) {
    // Scoped to one loop pass, so each case's variables are restored before the next case applies
    // its own.
    Environment env(c.env);
    EXPECT_EQ(has_desktop_session(), c.desktop) << c.what;
  }
}

}  // namespace
}  // namespace sheetlark

#endif
