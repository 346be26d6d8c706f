// Private to the server's two Asio/Beast files (http_server.cpp, the
// listener, signals and event streams; http_connection.cpp, one connection's
// requests). Boost.Beast and Asio are header-only and slow to compile: they
// stay in these two files.
//
// Why Boost.Beast/Asio: Debian's cpp-httplib is a split library whose code
// lives in a Linux-only shared object (the single header exists only in the
// source package), so it would not build for Windows with MinGW, while
// Boost's headers serve both systems from one Debian package. And Asio's
// asynchronous model serves many open event streams on one thread; a thread
// pool server pins a worker per stream and stalls other requests once the
// streams outnumber the workers.
#pragma once

// GCC 12 in C++20: asio/awaitable.hpp uses std::exchange without including it.
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/http/access.h"
#include "shell/http/upload_folder.h"
#include "shell/shell.h"

namespace sheetlark {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

class Connection;

// A connection idle or slow for longer than these is closed.
inline constexpr std::chrono::seconds kReadTimeout{60};
inline constexpr std::chrono::seconds kWriteTimeout{60};
// More connections than this at once are turned away.
inline constexpr std::size_t kMaxConnections = 256;

// What every connection shares. Lives on the server's one thread (the one in
// HttpServer::run); other threads reach it only by posting to `io`.
struct ServerCore : std::enable_shared_from_this<ServerCore> {
  ServerCore(std::string secret, std::string version);

  net::io_context io{1};
  tcp::acceptor acceptor{io};
  net::signal_set signals{io};
  // Folder listings: a slow or hung file system must not hold up the server.
  net::thread_pool blocking{1};

  ServerAddress address;
  const std::string secret;
  const std::string version;
  CommandHandler commands;
  UploadFolder uploads;
  // The files this run's exports wrote: the only ones the server hands out.
  std::set<std::filesystem::path> downloads;
  // Open connections by number, to close them when the server stops.
  std::map<std::uint64_t, std::weak_ptr<Connection>> connections;
  std::uint64_t next_connection = 0;
  std::map<std::uint64_t, std::weak_ptr<Connection>> event_streams;
  // The index page as a browser gets it, and the other files expanded once.
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> expanded;
  bool stopping = false;

  void accept_next();
  void stop();
  // One event, already in the stream's wire form, to every open page.
  void broadcast(const std::shared_ptr<const std::string>& message);
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<ServerCore> core, tcp::socket socket, std::uint64_t id);
  void start() { read_next(); }
  void close();
  // An event for a connection that has become an event stream.
  void send_event(std::shared_ptr<const std::string> message);

 private:
  using Response = http::response<http::string_body>;

  void read_next();
  void on_header(beast::error_code error);
  void dispatch(const Admission& admission);
  void send(Response response, bool close = false);
  void send_text(int status, const std::string& text, bool close = false);
  void send_json(int status, std::string json);

  void serve_landing(const std::string& path);
  void serve_resource(const std::string& path);
  void read_body(std::uint64_t limit, std::function<void(std::string)> done);
  void read_body_piece();
  void run_command(const std::string& name, std::string body);
  void run_shell_operation(const std::string& name, const std::string& body);
  void receive_upload(std::uint64_t length);
  void read_upload_piece();
  void end_upload(int status, const std::string& text);
  void send_download();
  void write_download_piece();
  void open_event_stream();
  void write_next_event();
  void keep_stream_alive();

  static constexpr std::size_t kChunkSize = 64 * 1024;
  // The parsers continue the header's parser, which they are made from.
  struct Body {
    std::optional<http::request_parser<http::string_body>> parser;
    std::function<void(std::string)> done;
  };
  struct Upload {
    std::optional<http::request_parser<http::buffer_body>> parser;
    std::ofstream out;
    std::filesystem::path file;
    std::array<char, kChunkSize> chunk;
  };
  struct Download {
    http::response<http::buffer_body> response;
    std::optional<http::response_serializer<http::buffer_body>> serializer;
    std::ifstream in;
    std::uintmax_t left = 0;
    std::array<char, kChunkSize> chunk;
  };

  std::shared_ptr<ServerCore> core_;
  beast::tcp_stream stream_;
  std::uint64_t id_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> header_;
  bool keep_alive_ = false;
  bool closed_ = false;
  // The request being read or answered piece by piece, if any.
  std::unique_ptr<Body> body_;
  std::unique_ptr<Upload> upload_;
  std::unique_ptr<Download> download_;

  // The event stream's messages waiting to be written.
  std::deque<std::shared_ptr<const std::string>> events_;
  bool writing_event_ = false;
  std::optional<net::steady_timer> keep_alive_timer_;
};

}  // namespace sheetlark
