#include "shell/gtk/scheme_answer.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "core/json.h"
#include "shell/resources.h"

namespace sheetlark::gtk {

namespace {

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Internal Server Error";
  }
}

void delete_string(gpointer data) { delete static_cast<std::string*>(data); }

}  // namespace

SchemeAnswer::SchemeAnswer(WebKitURISchemeRequest* request)
    : request_(GObjectRef<WebKitURISchemeRequest>::share(request)) {}

void SchemeAnswer::send(int status, std::string body, std::string_view content_type) {
  if (!request_) return;
  // The bytes stay in the string until WebKit has read the stream.
  auto* owned = new std::string(std::move(body));
  const gsize size = owned->size();
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), size, delete_string, owned);
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), status, reason_phrase(status));
  // The media type goes to WebKit's loader; the full value also as a header,
  // or fetch() sees no Content-Type at all.
  const std::string media_type(media_type_of(content_type));
  const std::string header(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", header.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers

  webkit_uri_scheme_request_finish_with_response(request_.get(), response.get());
  request_ = {};
}

void SchemeAnswer::fail(int status, std::string_view message) {
  json(status, to_json_text(OrderedJson(std::string(message))));
}

}  // namespace sheetlark::gtk
