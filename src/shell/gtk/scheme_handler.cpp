/*
 * Answers every request a page makes on the program's scheme. A POST under /ipc/ hands its body to
 * a core command run off the main thread, and a POST under /shell/ hands it to a shell operation
 * along with the window whose view asked. Everything else, including a POST to any other path, is
 * served from the packed UI resources. Each request gets a SchemeAnswer at once, which is moved to
 * whichever handler will answer it, so the answer may come later. register_app_scheme installs the
 * handler on the shared web context and marks the scheme secure and CORS-enabled.
 */
#include "shell/gtk/scheme_handler.h"

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "shell/gtk/command_bridge.h"
#include "shell/gtk/scheme_answer.h"
#include "shell/gtk/shell_operations.h"
#include "shell/resources.h"
#include "shell/ui_resources.h"

namespace sheetlark::gtk {

namespace {

constexpr std::string_view kCommandPrefix = "/ipc/";
constexpr std::string_view kShellPrefix = "/shell/";

// Reads the whole request body into a string; a request without a body gives an empty string, and
// a read error stops the loop keeping what was read so far.
std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  auto stream = GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  char buffer[64 * 1024];
  for (;;) {
    gsize read = 0;
    if (!g_input_stream_read_all(stream.get(), buffer, sizeof buffer, &read, nullptr, nullptr)) break;
    body.append(buffer, read);
    // g_input_stream_read_all fills the buffer unless the stream ended, so a short read marks the
    // end; a body of exactly 64 KiB takes one more read that returns 0.
    if (read < sizeof buffer) break;
  }
  return body;
}

// Answers 404 when no packed resource has this path, and 500 with the error text when its bytes
// cannot be expanded. Otherwise it answers 200 with a content type chosen from the resource's own
// path.
void serve_resource(std::string_view path, SchemeAnswer& answer) {
  const PackedResource* resource = find_resource(packed_ui_resources(), path);
  if (!resource) {
    answer.send(404, "not found", "text/plain; charset=utf-8");
    return;
  }
  Result<std::string> bytes = expand_resource(*resource);
  if (!bytes) {
    answer.send(500, bytes.error(), "text/plain; charset=utf-8");
    return;
  }
  answer.send(200, std::move(bytes.value()), content_type_for(resource->path));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  auto answer = std::make_unique<SchemeAnswer>(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is treated as the root.
  const std::string path = raw_path ? raw_path : "/";
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  // Methods other than POST, and a missing method, fall through to the resource lookup.
  if (method && std::string_view(method) == "POST") {
    if (path.starts_with(kCommandPrefix)) {
      run_command_off_main(state, path.substr(kCommandPrefix.size()), read_body(request), std::move(answer));
      return;
    }
    if (path.starts_with(kShellPrefix)) {
      // find gives null for a view of no known window; that null is passed on as an unknown
      // caller.
      AppWindow* caller = state.find(webkit_uri_scheme_request_get_web_view(request));
      run_shell_operation(state, caller, path.substr(kShellPrefix.size()), read_body(request), std::move(answer));
      return;
    }
  }
  serve_resource(path, *answer);
}

}  // namespace

void register_app_scheme(ShellState& state) {
  const std::string scheme(kScheme);
  // &state is the handler's data with no destroy function, which is why the state must outlive the
  // context.
  webkit_web_context_register_uri_scheme(state.context.get(), scheme.c_str(), on_scheme_request, &state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(state.context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace sheetlark::gtk
