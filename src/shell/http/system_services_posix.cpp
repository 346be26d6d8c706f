// The browser mode's system services on Linux: getrandom(2), GLib's idea of
// the Documents folder (the one the window's dialogs start in), and xdg-open.
#if !defined(_WIN32)

#include "shell/http/system_services.h"

#include <glib.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace sheetlark {

bool fill_system_random(std::span<unsigned char> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

std::string documents_folder() {
  // Without xdg-user-dirs there is no Documents folder: home is the nearest.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  return documents ? documents : g_get_home_dir();
}

std::string temporary_folder() { return g_get_tmp_dir(); }

bool has_desktop_session() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  // A login over SSH may carry a forwarded display, but the user sits at
  // another machine: the address is printed for them to open there.
  if (set("SSH_CONNECTION") || set("SSH_CLIENT")) return false;
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool open_in_default_browser(const std::string& url) {
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
  // Without DO_NOT_REAP_CHILD, GLib forks twice, so no zombie is left behind.
  const GSpawnFlags flags =
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  return g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace sheetlark

#endif
