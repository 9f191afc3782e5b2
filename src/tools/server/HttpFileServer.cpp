#include "tools/server/HttpFileServer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <httplib.h>
#pragma GCC diagnostic pop
#include <fmt/format.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace Holmfast {
namespace fs = std::filesystem;

namespace {

// Every range of the request names bytes of a file of `size` bytes.
bool Satisfiable(const httplib::Ranges& ranges, std::uintmax_t size) {
  for (const auto& [first, last] : ranges) {
    if (first < 0 ? last <= 0 : static_cast<std::uintmax_t>(first) >= size || (last >= 0 && last < first))
      return false;
  }
  return true;
}

}  // namespace

struct HttpFileServer::Impl {
  Options options;
  std::string root;  // canonical
  LogSink log;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<std::uint64_t> served{0};

  void Serve(const httplib::Request& request, httplib::Response& response) {
    const std::string file = Resolve(root, request.path);
    std::error_code ec;
    if (file.empty()) {
      response.status = 403;
      response.set_content("the path leaves the served folder\n", "text/plain");
    } else if (!fs::is_regular_file(file, ec)) {
      response.status = 404;
      response.set_content("no such file\n", "text/plain");
    } else {
      const auto size = fs::file_size(file, ec);
      auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
      if (ec || !*stream) {
        response.status = 500;
        response.set_content("cannot read the file\n", "text/plain");
      } else if (!Satisfiable(request.ranges, size)) {
        // Left to the library, a range past the end is answered with a wrapped-around length.
        response.status = 416;
        response.set_header("Content-Range", fmt::format("bytes */{0}", size));
      } else if (size == 0) {
        response.set_content("", "application/octet-stream");  // a provider of no bytes would be chunked
      } else {
        // The library takes a range's end as given, so one past the end of the
        // file would be answered with more bytes than it has. The request is the
        // library's own object, made writable for its handlers' sake only here.
        for (auto& [first, last] : const_cast<httplib::Request&>(request).ranges)
          if (last >= 0 && static_cast<std::uintmax_t>(last) >= size) last = static_cast<ssize_t>(size - 1);
        response.set_content_provider(
            static_cast<std::size_t>(size), "application/octet-stream",
            [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
              std::vector<char> chunk(std::min<std::size_t>(length, 64 * 1024));
              stream->clear();
              stream->seekg(static_cast<std::streamoff>(offset));
              stream->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
              const auto got = static_cast<std::size_t>(stream->gcount());
              return got > 0 && sink.write(chunk.data(), got);
            });
      }
    }
    served.fetch_add(1);
  }
};

HttpFileServer::HttpFileServer(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

HttpFileServer::~HttpFileServer() { Stop(); }

void HttpFileServer::SetLog(LogSink sink) { impl_->log = std::move(sink); }

std::string HttpFileServer::Resolve(const std::string& root, const std::string& requestPath) {
  if (!requestPath.starts_with('/') || requestPath.starts_with("//")) return "";
  if (requestPath.find('\\') != std::string::npos || requestPath.find('\0') != std::string::npos) return "";
  fs::path relative;
  std::size_t at = 1;
  while (at <= requestPath.size()) {
    const std::size_t end = std::min(requestPath.find('/', at), requestPath.size());
    const std::string segment = requestPath.substr(at, end - at);
    if (segment == "..") return "";
    if (!segment.empty() && segment != ".") relative /= segment;
    at = end + 1;
  }
  // A link below the root may still point out of it.
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::path(root) / relative, ec);
  if (ec) return "";
  const std::string text = file.generic_string();
  if (text != root && !text.starts_with(root + "/")) return "";
  return text;
}

bool HttpFileServer::Start(std::string* error) {
  auto& impl = *impl_;
  std::error_code ec;
  impl.root = fs::canonical(impl.options.root, ec).generic_string();
  if (ec || !fs::is_directory(impl.root)) {
    if (error) *error = fmt::format("cannot serve {0}: no such folder", impl.options.root);
    return false;
  }
  // The library's default also sets SO_REUSEPORT, with which a second server
  // would share a port taken already instead of failing to listen.
  impl.server.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // One request per connection, so a stop never waits out an idle keep-alive.
  impl.server.set_keep_alive_max_count(1);
  impl.server.Get(R"(.*)", [&impl](const httplib::Request& request, httplib::Response& response) {
    impl.Serve(request, response);
  });
  if (impl.options.verbose && impl.log)
    impl.server.set_logger([&impl](const httplib::Request& request, const httplib::Response& response) {
      impl.log(fmt::format("http {0} {1}{2}: {3}", request.method, request.path,
                           request.has_header("Range") ? " (" + request.get_header_value("Range") + ")" : "",
                           response.status));
    });
  impl.port = impl.options.port == 0 ? impl.server.bind_to_any_port(impl.options.bind)
                                     : (impl.server.bind_to_port(impl.options.bind, impl.options.port)
                                            ? impl.options.port
                                            : -1);
  if (impl.port <= 0) {
    if (error)
      *error = fmt::format("cannot listen on {0}:{1}: {2}", impl.options.bind, impl.options.port,
                           std::strerror(errno));
    return false;
  }
  impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
  // A stop before the listening loop has begun would be lost, and the join would hang.
  while (!impl.server.is_running()) std::this_thread::yield();
  return true;
}

void HttpFileServer::Stop() {
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

std::uint16_t HttpFileServer::port() const { return static_cast<std::uint16_t>(impl_->port); }
std::uint64_t HttpFileServer::RequestsServed() const { return impl_->served.load(); }

}  // namespace Holmfast
