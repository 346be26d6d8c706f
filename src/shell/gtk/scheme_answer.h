// The answer to one request a page made on the program's scheme. Holds the
// request until it is answered, so an answer can be given later (after a
// command ran on another thread, or a dialog closed). Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "shell/gtk/glib_helpers.h"

namespace sheetlark::gtk {

class SchemeAnswer {
 public:
  explicit SchemeAnswer(WebKitURISchemeRequest* request);

  void send(int status, std::string body, std::string_view content_type);
  // `json_text` is already JSON.
  void json(int status, std::string json_text) { send(status, std::move(json_text), "application/json"); }
  // The error text travels as a JSON string.
  void fail(int status, std::string_view message);

 private:
  GObjectRef<WebKitURISchemeRequest> request_;
};

using SchemeAnswerPtr = std::unique_ptr<SchemeAnswer>;

}  // namespace sheetlark::gtk
