// One browser connection: requests read one after the other, each checked by
// the access rules (access.h) from its head before any body is read, then
// served: a packed UI file, a command, a shell operation, an upload streamed
// to disk, a download streamed from disk, or the page's event stream, which
// keeps the connection for itself from then on.
#include "shell/http/http_internal.h"

#include <cctype>
#include <limits>
#include <system_error>

#include "core/json.h"
#include "shell/http/folder_listing.h"
#include "shell/http/system_services.h"
#include "shell/http/utf8_path.h"
#include "shell/resources.h"
#include "shell/ui_resources.h"

namespace sheetlark {

namespace fs = std::filesystem;

namespace {

// The page learns that it is served to a browser from this mark in the index
// page; the transport reads it once.
constexpr std::string_view kBrowserMark = "<meta name=\"sheetlark-shell\" content=\"browser\" />";

std::string json_string(std::string_view text) { return to_json_text(OrderedJson(std::string(text))); }

// Headers on every answer. No CORS header is ever sent: only the server's own
// pages may read its answers.
template <class Message>
void add_common_headers(Message& message) {
  message.set(http::field::server, "Sheetlark");
  message.set("X-Content-Type-Options", "nosniff");
  message.set("X-Frame-Options", "DENY");
  message.set("Referrer-Policy", "no-referrer");
  if (message.find(http::field::cache_control) == message.end()) message.set(http::field::cache_control, "no-store");
}

bool accepts_brotli(std::string_view accept_encoding) {
  while (!accept_encoding.empty()) {
    const std::size_t comma = accept_encoding.find(',');
    std::string_view item = accept_encoding.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (item == "br" || (item.starts_with("br;") && item.find("q=0") == std::string_view::npos)) return true;
    if (comma == std::string_view::npos) break;
    accept_encoding.remove_prefix(comma + 1);
  }
  return false;
}

// RFC 6266: an ASCII name for old clients, the exact name in UTF-8 for all others.
std::string attachment_disposition(const std::string& name) {
  std::string ascii;
  std::string encoded;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    ascii.push_back(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kDigits[c >> 4]);
      encoded.push_back(kDigits[c & 15]);
    }
  }
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

std::string_view target_of(const http::request_header<>& request) {
  return std::string_view(request.target().data(), request.target().size());
}

std::optional<std::string_view> header(const http::request_header<>& request, http::field field) {
  auto it = request.find(field);
  if (it == request.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

}  // namespace

Connection::Connection(std::shared_ptr<ServerCore> core, tcp::socket socket, std::uint64_t id)
    : core_(std::move(core)), stream_(std::move(socket)), id_(id) {}

void Connection::close() {
  if (closed_) return;
  closed_ = true;
  if (keep_alive_timer_) keep_alive_timer_->cancel();
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
  core_->connections.erase(id_);
  core_->event_streams.erase(id_);
}

void Connection::read_next() {
  if (closed_ || core_->stopping) return close();
  header_.emplace();
  header_->header_limit(16 * 1024);
  // The body's bound depends on the route; the access rules check it from the
  // head. (Not boost::none: Beast 1.74 compares a length with it as greater.)
  header_->body_limit(std::numeric_limits<std::uint64_t>::max());
  stream_.expires_after(kReadTimeout);
  http::async_read_header(
      stream_, buffer_, *header_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_header(error); });
}

void Connection::on_header(beast::error_code error) {
  if (error) {
    // A request the parser cannot read gets a clear 400; a connection that
    // ended or went quiet is closed.
    const bool unreadable = error.category() == beast::error_code(http::error::end_of_stream).category() &&
                            error != http::error::end_of_stream && error != http::error::partial_message;
    if (unreadable) {
      return send_text(400, "リクエストを読み取れません。", true);
    }
    return close();
  }
  const auto& request = header_->get();
  keep_alive_ = request.keep_alive();
  RequestHead head;
  head.method = std::string_view(request.method_string().data(), request.method_string().size());
  head.target = target_of(request);
  head.host = header(request, http::field::host);
  head.origin = header(request, http::field::origin);
  head.cookie = header(request, http::field::cookie);
  if (auto length = header_->content_length()) head.content_length = *length;
  head.chunked = header_->chunked();

  Verdict verdict = admit(core_->address, core_->secret, head);
  if (const auto* refusal = std::get_if<Refusal>(&verdict)) return send_text(refusal->status, refusal->text, true);
  dispatch(std::get<Admission>(verdict));
}

void Connection::dispatch(const Admission& admission) {
  switch (admission.route) {
    case Route::landing: return serve_landing(admission.name);
    case Route::resource: return serve_resource(admission.name);
    case Route::events: return open_event_stream();
    case Route::download: return send_download();
    case Route::upload: return receive_upload(admission.body_limit);
    case Route::command:
      return read_body(admission.body_limit, [self = shared_from_this(), name = admission.name](std::string body) {
        self->run_command(name, std::move(body));
      });
    case Route::shell_operation:
      return read_body(admission.body_limit, [self = shared_from_this(), name = admission.name](std::string body) {
        self->run_shell_operation(name, body);
      });
  }
}

void Connection::send(Response response, bool close) {
  if (closed_) return;
  add_common_headers(response);
  response.keep_alive(keep_alive_ && !close);
  response.prepare_payload();
  auto owned = std::make_shared<Response>(std::move(response));
  stream_.expires_after(kWriteTimeout);
  http::async_write(stream_, *owned, [self = shared_from_this(), owned](beast::error_code error, std::size_t) {
    if (error || !owned->keep_alive()) return self->close();
    self->read_next();
  });
}

void Connection::send_text(int status, const std::string& text, bool close) {
  Response response{static_cast<http::status>(status), 11};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = text;
  send(std::move(response), close);
}

void Connection::send_json(int status, std::string json) {
  Response response{static_cast<http::status>(status), 11};
  response.set(http::field::content_type, "application/json");
  response.body() = std::move(json);
  send(std::move(response));
}

void Connection::serve_landing(const std::string& path) {
  // The secret moves from the address into the cookie, and the address bar
  // shows the page without it.
  Response response{http::status::see_other, 11};
  response.set(http::field::location, path);
  response.set(http::field::set_cookie, session_cookie(core_->address.port, core_->secret));
  send(std::move(response));
}

void Connection::serve_resource(const std::string& path) {
  const PackedResource* resource = find_resource(packed_ui_resources(), path);
  if (!resource) return send_text(404, "見つかりません。");
  Response response{http::status::ok, 11};
  response.set(http::field::content_type, std::string(content_type_for(resource->path)));
  // Files under /assets/ carry a hash of their content in their names.
  if (resource->path.starts_with("/assets/")) response.set(http::field::cache_control, "max-age=31536000, immutable");
  const bool index = resource->path == kIndexPage;
  const auto accept = header(header_->get(), http::field::accept_encoding);
  if (!index && resource->packing == Packing::brotli && accept && accepts_brotli(*accept)) {
    // The packed bytes are Brotli already: sent as they are, expanded by the browser.
    // (The Windows program packs its files stored: they go out as they are below.)
    response.set(http::field::content_encoding, "br");
    response.set(http::field::vary, "Accept-Encoding");
    response.body().assign(resource->data, resource->compressed_size);
    return send(std::move(response));
  }
  auto cached = core_->expanded.find(resource->path);
  if (cached == core_->expanded.end()) {
    Result<std::string> bytes = expand_resource(*resource);
    if (!bytes) return send_text(500, bytes.error());
    if (index) {
      const std::size_t head = bytes->find("<head>");
      bytes->insert(head == std::string::npos ? 0 : head + 6, kBrowserMark);
    }
    cached = core_->expanded.emplace(resource->path, std::make_shared<const std::string>(std::move(*bytes))).first;
  }
  if (!index) response.set(http::field::vary, "Accept-Encoding");
  response.body() = *cached->second;
  send(std::move(response));
}

void Connection::read_body(std::uint64_t limit, std::function<void(std::string)> done) {
  body_ = std::make_unique<Body>();
  body_->parser.emplace(std::move(*header_));
  body_->parser->body_limit(limit);
  body_->done = std::move(done);
  read_body_piece();
}

// Read in pieces, each within the time-out, so a large body on a slow link
// still arrives while a stalled one does not hold the connection.
void Connection::read_body_piece() {
  if (body_->parser->is_done()) {
    std::unique_ptr<Body> body = std::move(body_);
    return body->done(std::move(body->parser->get().body()));
  }
  stream_.expires_after(kReadTimeout);
  http::async_read_some(stream_, buffer_, *body_->parser,
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                          if (error == http::error::body_limit)
                            return self->send_text(413, "リクエストが大きすぎます。", true);
                          if (error) return self->close();
                          self->read_body_piece();
                        });
}

void Connection::run_command(const std::string& name, std::string body) {
  if (!core_->commands) return send_text(500, "no command handler");
  // An export's file may be downloaded once the export has been started.
  std::optional<fs::path> exported;
  if (name == "invoke_export") {
    OrderedJson args = OrderedJson::parse(body, nullptr, false);
    auto filename = args.is_object() ? args.find("filename") : args.end();
    if (args.is_object() && filename != args.end() && filename->is_string()) {
      std::error_code error;
      exported = fs::absolute(path_from_utf8(filename->get<std::string>()), error).lexically_normal();
    }
  }
  // The command runs on the runner's threads; its answer comes back here.
  core_->commands(name, std::move(body), [self = shared_from_this(), exported](CommandOutcome outcome) {
    net::post(self->core_->io, [self, exported, outcome = std::move(outcome)]() mutable {
      if (exported && outcome.status == CommandStatus::ok) self->core_->downloads.insert(*exported);
      self->send_json(http_status(outcome.status), std::move(outcome.json));
    });
  });
}

void Connection::run_shell_operation(const std::string& name, const std::string& body) {
  OrderedJson args = body.empty() ? OrderedJson::object() : OrderedJson::parse(body, nullptr, false);
  if (name == "version") return send_json(200, json_string(core_->version));
  if (name == "documents_dir") return send_json(200, json_string(documents_folder()));
  if (name != "list_folder") return send_json(404, json_string("unknown shell operation: " + name));
  if (args.is_discarded() || !args.is_object())
    return send_json(400, json_string("the arguments are not a JSON object"));

  std::string folder;
  if (auto path = args.find("path"); path != args.end() && path->is_string()) folder = path->get<std::string>();
  std::vector<std::string> extensions;
  if (auto list = args.find("extensions"); list != args.end() && list->is_array()) {
    for (const OrderedJson& extension : *list) {
      if (extension.is_string()) extensions.push_back(extension.get<std::string>());
    }
  }
  net::post(core_->blocking, [self = shared_from_this(), folder, extensions] {
    Result<OrderedJson> listing = list_folder(folder, extensions);
    std::string json = listing ? to_json_text(*listing) : json_string(listing.error());
    const int status = listing ? 200 : 400;
    net::post(self->core_->io,
              [self, status, json = std::move(json)]() mutable { self->send_json(status, std::move(json)); });
  });
}

// The body goes to disk piece by piece as it arrives; an upload that breaks
// off (the user cancelled, the page closed) leaves nothing behind.
void Connection::receive_upload(std::uint64_t length) {
  const std::optional<std::string> name = query_parameter(target_of(header_->get()), "name");
  if (!name) return send_text(400, "アップロードするファイルの名前がありません。", true);
  if (!core_->uploads.has_room_for(length)) return send_text(413, "一時フォルダーの空きが足りません。", true);
  Result<fs::path> file = core_->uploads.new_file(*name);
  if (!file) return send_text(400, file.error(), true);
  upload_ = std::make_unique<Upload>();
  upload_->parser.emplace(std::move(*header_));
  upload_->parser->body_limit(length);
  upload_->file = *file;
  upload_->out.open(upload_->file, std::ios::binary);
  if (!upload_->out) return end_upload(500, "アップロード先に書き込めません: " + utf8_of(upload_->file));
  read_upload_piece();
}

void Connection::read_upload_piece() {
  if (upload_->parser->is_done()) {
    upload_->out.close();
    if (!upload_->out) return end_upload(500, "アップロード先に書き込めません: " + utf8_of(upload_->file));
    const std::string path = utf8_of(upload_->file);
    upload_.reset();
    return send_json(200, json_string(path));
  }
  upload_->parser->get().body().data = upload_->chunk.data();
  upload_->parser->get().body().size = upload_->chunk.size();
  stream_.expires_after(kReadTimeout);
  http::async_read_some(stream_, buffer_, *upload_->parser,
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                          if (error == http::error::need_buffer) error = {};
                          if (error) return self->end_upload(0, "");
                          Upload& upload = *self->upload_;
                          const std::size_t got = upload.chunk.size() - upload.parser->get().body().size;
                          upload.out.write(upload.chunk.data(), static_cast<std::streamsize>(got));
                          if (!upload.out)
                            return self->end_upload(500, "アップロード先に書き込めません: " + utf8_of(upload.file));
                          self->read_upload_piece();
                        });
}

// An upload that failed: its file goes; `status` 0 means the connection broke
// and there is nobody to answer.
void Connection::end_upload(int status, const std::string& text) {
  upload_->out.close();
  core_->uploads.discard(upload_->file);
  upload_.reset();
  if (status)
    send_text(status, text, true);
  else
    close();
}

void Connection::send_download() {
  const std::optional<std::string> asked = query_parameter(target_of(header_->get()), "path");
  if (!asked) return send_text(404, "見つかりません。");
  std::error_code error;
  const fs::path file = fs::absolute(path_from_utf8(*asked), error).lexically_normal();
  if (error || !core_->downloads.contains(file)) {
    return send_text(403, "ダウンロードできるのは、このサーバーでエクスポートしたファイルだけです。");
  }
  const std::uintmax_t size = fs::file_size(file, error);
  download_ = std::make_unique<Download>();
  download_->in.open(file, std::ios::binary);
  if (error || !download_->in) {
    download_.reset();
    return send_text(404, "ファイルを読めません: " + utf8_of(file));
  }
  download_->left = size;

  auto& response = download_->response;
  response.result(http::status::ok);
  response.version(11);
  response.set(http::field::content_type, "application/octet-stream");
  response.set(http::field::content_disposition, attachment_disposition(utf8_of(file.filename())));
  add_common_headers(response);
  response.keep_alive(keep_alive_);
  response.content_length(size);
  response.body().data = nullptr;
  response.body().more = true;
  download_->serializer.emplace(response);
  stream_.expires_after(kWriteTimeout);
  http::async_write_header(stream_, *download_->serializer,
                           [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (error) return self->close();
                             self->write_download_piece();
                           });
}

// The file a piece at a time after the header; the serializer answers
// need_buffer each time it has written the piece it was given.
void Connection::write_download_piece() {
  Download& download = *download_;
  auto& body = download.response.body();
  const auto want = static_cast<std::streamsize>(std::min<std::uintmax_t>(download.left, kChunkSize));
  download.in.read(download.chunk.data(), want);
  const auto got = static_cast<std::size_t>(download.in.gcount());
  if (got == 0 && download.left > 0) return close();  // the file shrank while it was sent
  download.left -= got;
  body.data = got ? download.chunk.data() : nullptr;
  body.size = got;
  body.more = download.left > 0;
  stream_.expires_after(kWriteTimeout);
  http::async_write_some(stream_, *download.serializer,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                           if (error == http::error::need_buffer) error = {};
                           if (error) return self->close();
                           if (self->download_->serializer->is_done()) {
                             const bool keep = self->download_->response.keep_alive();
                             self->download_.reset();
                             return keep ? self->read_next() : self->close();
                           }
                           self->write_download_piece();
                         });
}

void Connection::open_event_stream() {
  auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, 11);
  response->set(http::field::content_type, "text/event-stream");
  add_common_headers(*response);
  response->keep_alive(true);
  response->chunked(true);
  auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
  // Registered before the header goes out: the page counts the stream as
  // open once the header arrives, and every event from then on reaches it.
  core_->event_streams[id_] = weak_from_this();
  writing_event_ = true;
  stream_.expires_after(kWriteTimeout);
  http::async_write_header(stream_, *serializer,
                           [self = shared_from_this(), response, serializer](beast::error_code error, std::size_t) {
                             self->writing_event_ = false;
                             if (error) return self->close();
                             self->stream_.expires_never();
                             // Reconnect soon after a break rather than after the default 3 s.
                             self->events_.push_front(std::make_shared<const std::string>("retry: 1000\n\n"));
                             self->write_next_event();
                             self->keep_stream_alive();
                           });
}

void Connection::send_event(std::shared_ptr<const std::string> message) {
  if (closed_) return;
  events_.push_back(std::move(message));
  write_next_event();
}

void Connection::write_next_event() {
  if (closed_ || writing_event_ || events_.empty()) return;
  writing_event_ = true;
  stream_.expires_after(kWriteTimeout);
  net::async_write(stream_, http::make_chunk(net::buffer(*events_.front())),
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     self->writing_event_ = false;
                     if (error) return self->close();
                     self->stream_.expires_never();
                     self->events_.pop_front();
                     self->write_next_event();
                   });
}

// A comment line now and then: a page that went away without closing its
// connection is found by the failed write.
void Connection::keep_stream_alive() {
  if (closed_) return;
  if (!keep_alive_timer_) keep_alive_timer_.emplace(core_->io);
  keep_alive_timer_->expires_after(std::chrono::seconds(20));
  keep_alive_timer_->async_wait([self = shared_from_this()](beast::error_code error) {
    if (error || self->closed_) return;
    self->send_event(std::make_shared<const std::string>(": keep-alive\n\n"));
    self->keep_stream_alive();
  });
}

}  // namespace sheetlark
