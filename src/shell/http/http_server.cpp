// The server's life: bind, accept connections, pass events to the open
// event streams, and stop on SIGINT or SIGTERM. Everything runs on the one
// thread that calls run(); commands answer from the runner's threads and
// events come from the workers, both by posting to that thread.
#include "shell/http/http_server.h"
#include "shell/http/http_internal.h"

#include <csignal>

#include "shell/http/system_services.h"
#include "shell/http/utf8_path.h"

namespace sheetlark {

namespace {

// Events go to every open page as one stream message each:
//   data: {"name":"emit-open","detail":"T1a2b3c4d"}
// The JSON text holds no line break, so one data line carries it.
class StreamEventSink : public EventSink {
 public:
  explicit StreamEventSink(std::weak_ptr<ServerCore> core) : core_(std::move(core)) {}

  void emit(const std::string& name, const OrderedJson& payload) override {
    OrderedJson event = OrderedJson::object();
    event["name"] = name;
    event["detail"] = payload;
    auto message = std::make_shared<const std::string>("data: " + to_json_text(event) + "\n\n");
    if (auto core = core_.lock()) net::post(core->io, [core, message] { core->broadcast(message); });
  }

 private:
  std::weak_ptr<ServerCore> core_;
};

}  // namespace

ServerCore::ServerCore(std::string secret, std::string version)
    : secret(std::move(secret)), version(std::move(version)), uploads(path_from_utf8(temporary_folder())) {}

void ServerCore::accept_next() {
  acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
    if (self->stopping) return;
    if (!error) {
      if (self->connections.size() >= kMaxConnections) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        const std::uint64_t id = ++self->next_connection;
        auto connection = std::make_shared<Connection>(self, std::move(socket), id);
        self->connections[id] = connection;
        connection->start();
      }
    }
    self->accept_next();
  });
}

void ServerCore::broadcast(const std::shared_ptr<const std::string>& message) {
  // Copied first: a failed write closes its stream, which leaves the map.
  const auto streams = event_streams;
  for (const auto& [id, weak] : streams) {
    if (auto stream = weak.lock()) stream->send_event(message);
  }
}

void ServerCore::stop() {
  if (stopping) return;
  stopping = true;
  beast::error_code ignored;
  acceptor.close(ignored);
  signals.cancel(ignored);
  const auto open = connections;
  for (const auto& [id, weak] : open) {
    if (auto connection = weak.lock()) connection->close();
  }
  // Handlers still queued (answers of commands that were running) are dropped.
  io.stop();
}

Result<std::unique_ptr<HttpServer>> HttpServer::listen(const std::string& bind_address, unsigned short port,
                                                       std::string secret, std::string version) {
  beast::error_code error;
  const net::ip::address address = net::ip::make_address(bind_address, error);
  if (error) return Error(ErrorKind::bad_argument, "IPアドレスではありません: " + bind_address);

  auto core = std::make_shared<ServerCore>(std::move(secret), std::move(version));
  const tcp::endpoint endpoint(address, port);
  const auto where = [&] { return bind_address + ":" + std::to_string(port) + " (" + error.message() + ")"; };
  core->acceptor.open(endpoint.protocol(), error);
  if (!error) core->acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (!error) core->acceptor.bind(endpoint, error);
  if (!error) core->acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error) return Error(ErrorKind::file, "待ち受けを始められません: " + where());

  const unsigned short bound_port = core->acceptor.local_endpoint().port();
  core->address.host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  core->address.port = bound_port;
  core->address.loopback = address.is_loopback();
  core->address.wildcard = address.is_unspecified();
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(core)));
}

HttpServer::~HttpServer() {
  core_->blocking.stop();
  core_->blocking.join();
}

const ServerAddress& HttpServer::address() const { return core_->address; }

std::shared_ptr<EventSink> HttpServer::event_sink() { return std::make_shared<StreamEventSink>(core_); }

void HttpServer::set_command_handler(CommandHandler handler) { core_->commands = std::move(handler); }

void HttpServer::run() {
  core_->signals.add(SIGINT);
  core_->signals.add(SIGTERM);
  core_->signals.async_wait([core = core_](beast::error_code error, int) {
    if (!error) core->stop();
  });
  core_->accept_next();
  core_->io.run();
}

void HttpServer::remove_uploads() { core_->uploads.remove_all(); }

}  // namespace sheetlark
