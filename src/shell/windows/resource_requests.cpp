// Requests for the program's origin, answered by the program itself: the
// packed UI on the UI thread (a lookup and a copy), commands (/ipc/) and shell
// operations (/shell/) later, through WebView2's deferral, so that a long
// command never blocks the UI thread.
// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <shlwapi.h>

#include <string>
#include <string_view>

#include "shell/resources.h"
#include "shell/ui_resources.h"
#include "shell/windows/shell_state.h"
#include "shell/windows/wide_text.h"

namespace sheetlark::win {

namespace {

constexpr std::string_view kCommandPrefix = "/ipc/";
constexpr std::string_view kShellPrefix = "/shell/";

std::wstring reason_of(int status) {
  switch (status) {
    case 200: return L"OK";
    case 400: return L"Bad Request";
    case 403: return L"Forbidden";
    case 404: return L"Not Found";
    default: return L"Internal Server Error";
  }
}

std::string read_all(IStream* stream) {
  std::string body;
  if (!stream) return body;
  char buffer[64 * 1024];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(buffer, sizeof buffer, &read);
    body.append(buffer, read);
    if (FAILED(result) || result == S_FALSE || read == 0) break;
  }
  return body;
}

void respond(ShellState& state, ICoreWebView2WebResourceRequestedEventArgs* args, int status, const std::string& bytes,
             std::string_view content_type) {
  ComPtr<IStream> content = ComPtr<IStream>::adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  const std::wstring headers =
      L"Content-Type: " + wide_from_utf8(content_type) + L"\nCache-Control: no-store\nX-Content-Type-Options: nosniff";
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(state.environment->CreateWebResourceResponse(content.get(), status, reason_of(status).c_str(),
                                                             headers.c_str(), response.put()))) {
    args->put_Response(response.get());
  }
}

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kText = "text/plain; charset=utf-8";

void serve_resource(ShellState& state, ICoreWebView2WebResourceRequestedEventArgs* args, std::string_view path) {
  const PackedResource* resource = find_resource(packed_ui_resources(), path);
  if (!resource) return respond(state, args, 404, "not found", kText);
  Result<std::string> bytes = expand_resource(*resource);
  if (!bytes) return respond(state, args, 500, bytes.error(), kText);
  respond(state, args, 200, bytes.value(), content_type_for(resource->path));
}

// Holds a request open until its answer is ready; completes it on the UI
// thread.
struct Deferred {
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;

  void complete(ShellState& state, int status, const std::string& json) const {
    respond(state, args.get(), status, json, kJson);
    deferral->Complete();
  }
};

HRESULT on_request(ShellState& state, ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put()))) return S_OK;
  LPWSTR raw_uri = nullptr;
  LPWSTR raw_method = nullptr;
  request->get_Uri(&raw_uri);
  request->get_Method(&raw_method);
  const std::string uri = raw_uri ? utf8_from_wide(raw_uri) : std::string();
  const bool post = raw_method && std::wstring_view(raw_method) == L"POST";
  CoTaskMemFree(raw_uri);
  CoTaskMemFree(raw_method);

  // The filter lets only this origin through; its path decides the rest.
  const std::string origin = utf8_from_wide(kOrigin);
  if (!uri.starts_with(origin)) return S_OK;
  const std::string path = request_path(std::string_view(uri).substr(origin.size()));

  if (!post || !(path.starts_with(kCommandPrefix) || path.starts_with(kShellPrefix))) {
    serve_resource(state, args, path);
    return S_OK;
  }
  ComPtr<IStream> content;
  request->get_Content(content.put());
  std::string body = read_all(content.get());

  Deferred deferred;
  deferred.args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args);
  if (FAILED(args->GetDeferral(deferred.deferral.put()))) return S_OK;
  ShellState* shell = &state;

  if (path.starts_with(kCommandPrefix)) {
    if (!state.commands) {
      deferred.complete(state, 500, "\"no command handler\"");
      return S_OK;
    }
    // The runner answers from its own thread; the answer is written on the
    // UI thread, where WebView2's objects live.
    state.commands(path.substr(kCommandPrefix.size()), std::move(body), [shell, deferred](CommandOutcome outcome) {
      post_to_ui([shell, deferred, outcome = std::move(outcome)] {
        deferred.complete(*shell, http_status(outcome.status), outcome.json);
      });
    });
    return S_OK;
  }
  // Shell operations may show a modal dialog: they run after this handler
  // has returned.
  post_to_ui([shell, deferred, sender = ComPtr<ICoreWebView2>::share(sender), op = path.substr(kShellPrefix.size()),
              body = std::move(body)] {
    run_shell_operation(*shell, shell->find(sender.get()), op, body,
                        [shell, deferred](int status, std::string json) { deferred.complete(*shell, status, json); });
  });
  return S_OK;
}

}  // namespace

void attach_resource_requests(ShellState& state, AppWindow& window) {
  const std::wstring filter = std::wstring(kOrigin) + L"/*";
  window.view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  ShellState* shell = &state;
  auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                              ICoreWebView2WebResourceRequestedEventArgs*>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [shell](ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return on_request(*shell, sender, args);
      });
  EventRegistrationToken token;
  window.view->add_WebResourceRequested(handler.get(), &token);
}

}  // namespace sheetlark::win
