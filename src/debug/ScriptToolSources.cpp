/*
 * Decides whether the console's script tool may run a file or a URL, answering with the reason for
 * a refusal or an empty string. A file name is judged by its path alone. A URL is split into host
 * and port; https passes once both parse, while plain http must also name a loopback host whose
 * port is served by this process's own user, as the kernel's socket tables tell. When neither
 * table opens, plain http is refused.
 */
#include "debug/ScriptToolSources.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "patch/UpkFormat.h"

namespace Holmfast::tool_sources {
namespace {

constexpr const char* kListen = "0A";  // TCP_LISTEN in /proc/net/tcp

bool IsNumber(std::string_view text, int max, int& value) {
  // The end check turns down "80a", where from_chars stops early, and a number too big for int
  // comes back as an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size() && value >= 0 && value <= max;
}

// 127.0.0.0/8 written as four decimal numbers; no other form of it.
bool IsLoopbackV4(std::string_view host) {
  int octets = 0, value = 0;
  // The <= lets a trailing dot yield an empty last part, which IsNumber refuses; "127.1" parses
  // but ends with two octets and fails the count.
  for (std::size_t begin = 0; begin <= host.size(); ++octets) {
    std::size_t end = std::min(host.find('.', begin), host.size());
    if (!IsNumber(host.substr(begin, end - begin), 255, value) || (octets == 0 && value != 127)) return false;
    begin = end + 1;
  }
  return octets == 4;
}

bool IsLoopback(std::string_view host) { return host == "localhost" || host == "[::1]" || IsLoopbackV4(host); }

struct Authority {
  std::string_view host;
  int port = 0;
  bool valid = false;
};

// The host and port of "scheme://[user@]host[:port][/...]".
Authority AuthorityOf(std::string_view rest, int defaultPort) {
  Authority a;
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Cuts at the last '@', so "localhost@other" has the host "other", not localhost.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 host has colons of its own, so the port's colon is sought from the ']' on:
  // "[::1]:8080" splits into "[::1]" and 8080.
  std::size_t colon = authority.starts_with('[') ? authority.find(':', authority.find(']')) : authority.rfind(':');
  a.host = authority.substr(0, colon);
  a.port = defaultPort;
  a.valid = !a.host.empty() &&
            (colon == std::string_view::npos || IsNumber(authority.substr(colon + 1), 65535, a.port));
  return a;
}

void AddListeners(const char* table, int port, std::vector<uid_t>& users, bool& read) {
  std::ifstream in(table);
  if (!in) return;
  // Tells a table without a match, which leaves users empty, from one that did not open.
  read = true;
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    long uid = -1;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid) || state != kListen)
      continue;
    int localPort = -1;
    // The port follows the last colon in hexadecimal: "0100007F:1F90" is port 8080.
    const std::string_view hex = std::string_view(local).substr(local.rfind(':') + 1);
    std::from_chars(hex.data(), hex.data() + hex.size(), localPort, 16);
    if (localPort == port) users.push_back(static_cast<uid_t>(uid));
  }
}

}  // namespace

std::string FileRefusal(std::string_view name) {
  if (upk::IsSafeEntryPath(name)) return "";
  return "a file name must stay below the debug folder: no \"..\" segment, no absolute path";
}

std::string UrlRefusal(std::string_view url) {
  if (url.starts_with("https://")) return AuthorityOf(url.substr(8), 443).valid ? "" : "the URL names no valid host and port";
  if (!url.starts_with("http://")) return "only https:// URLs, and http:// ones on this machine's loopback, run";
  const Authority server = AuthorityOf(url.substr(7), 80);
  if (!server.valid) return "the URL names no valid host and port";
  if (!IsLoopback(server.host))
    return "plain http:// from another machine could come from anyone on the network; use https://";
  const std::string port = std::to_string(server.port);
  const auto users = ListenersOf(server.port);
  if (!users) return "the system does not say who serves port " + port;
  if (users->empty()) return "nothing listens on port " + port;
  // One foreign listener is enough to refuse, since different users can listen on the same port at
  // different addresses.
  for (uid_t user : *users)
    if (user != ::geteuid()) return "port " + port + " is served by another user (uid " + std::to_string(user) + ")";
  return "";
}

std::optional<std::vector<uid_t>> ListenersOf(int port) {
  std::vector<uid_t> users;
  bool read = false;
  AddListeners("/proc/net/tcp", port, users, read);
  AddListeners("/proc/net/tcp6", port, users, read);
  if (!read) return std::nullopt;
  return users;
}

}  // namespace Holmfast::tool_sources
