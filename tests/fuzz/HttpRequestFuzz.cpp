// The patch server's request parser fed a received byte stream, as its
// connection feeds it: in pieces no larger than it has room for, parsing
// after each. Every request it gives must be well formed and name a path
// that Resolve keeps below the served folder or refuses; every refusal has
// a status to answer; and the same stream cut into other pieces must give
// the same requests and refusal.
//
// The first byte seeds the piece sizes; the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "tools/server/HttpFileServer.h"
#include "tools/server/HttpRequestParser.h"

namespace {

using Holmfast::HttpFileServer;
using Holmfast::HttpRequestParser;

std::string root;  // canonical

bool IsTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

void CheckRequest(const Holmfast::HttpRequest& request) {
  fuzz::Check(!request.method.empty(), "a request has a method");
  for (char c : request.method) fuzz::Check(IsTokenChar(c), "a method is a token");
  fuzz::Check(!request.target.empty() && request.target.size() <= HttpRequestParser::kMaxTarget,
              "a target is there and within its bound");
  fuzz::Check(request.path.empty() ? request.target == "*" : request.path.front() == '/',
              "a path starts with a slash, or the target is *");
  fuzz::Check(request.minor >= 0 && request.minor <= 9, "the version is HTTP/1.x");
  fuzz::Check(request.fields.size() <= HttpRequestParser::kMaxFields, "no more fields than the bound");
  for (const auto& [name, value] : request.fields) {
    fuzz::Check(!name.empty(), "a field has a name");
    for (char c : name) fuzz::Check(IsTokenChar(c) && !(c >= 'A' && c <= 'Z'), "a field name is a lower-case token");
    for (char c : value) fuzz::Check(c != '\r' && c != '\n' && c != '\0', "a field value holds no line break or NUL");
  }

  const std::string file = HttpFileServer::Resolve(root, request.path);
  fuzz::Check(file.empty() || file == root || file.starts_with(root + "/"), "a path never leaves the root");
  fuzz::Check(file.find("/../") == std::string::npos && !file.ends_with("/.."), "a resolved path has no .. in it");
}

// What the parser makes of `stream` in pieces of 1..`largest` bytes (the
// seed varies them), one line per request or refusal.
std::vector<std::string> Drive(std::string_view stream, std::uint32_t seed, std::size_t largest) {
  HttpRequestParser parser;
  std::vector<std::string> outcomes;
  for (;;) {
    HttpRequestParser::State state;
    while ((state = parser.Parse()) == HttpRequestParser::State::kComplete) {
      const auto& request = parser.request();
      CheckRequest(request);
      outcomes.push_back(request.method + " " + request.target + " " + std::to_string(request.minor) +
                         (request.keepAlive ? " keep" : " close") + (request.hasBody ? " body" : ""));
    }
    if (state == HttpRequestParser::State::kRefused) {
      const auto& refusal = parser.refusal();
      fuzz::Check(refusal.status == 400 || refusal.status == 414 || refusal.status == 431 || refusal.status == 505,
                  "a refusal is 400, 414, 431 or 505");
      fuzz::Check(!refusal.reason.empty(), "a refusal says why");
      fuzz::Check(parser.Parse() == HttpRequestParser::State::kRefused, "a refusal stays");
      outcomes.push_back("refused " + std::to_string(refusal.status));
      return outcomes;
    }
    if (stream.empty()) return outcomes;
    fuzz::Check(parser.Room() > 0, "a head not yet whole always leaves room");
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = std::min({1 + (seed >> 16) % largest, parser.Room(), stream.size()});
    parser.Feed(stream.substr(0, piece));
    stream.remove_prefix(piece);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  namespace fs = std::filesystem;
  const fs::path folder = fuzz::Scratch() / "root";
  fs::create_directories(folder / "patch");
  fs::create_directories(fuzz::Scratch() / "outside");
  std::error_code ignored;
  fs::create_directory_symlink(fuzz::Scratch() / "outside", folder / "out", ignored);
  fs::create_directory_symlink("..", folder / "up", ignored);
  root = fs::canonical(folder).generic_string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = Drive(stream, data[0], HttpRequestParser::kMaxHead);
  const auto pieces = Drive(stream, data[0], 1 + data[0] % 64);
  fuzz::Check(whole == pieces, "cut into other pieces, the stream gives the same requests");
  return 0;
}
