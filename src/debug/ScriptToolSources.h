#pragma once
// What the console's script tool may run besides the Lua typed into it. A
// file only below its folder (Util.doLuaToolFilePath: the package's debug
// scripts, or their patched copies in the data directory). A URL only from a
// server that is who it claims: https, whose certificate the HTTP client
// checks, or plain http on this machine's loopback from a server of the
// client's own user. Plain http from another machine could come from anyone
// on the network, and a loopback port from any user of this one.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Holmfast::tool_sources {

// Why the file `name` below the tool's folder may not run; empty when it may.
std::string FileRefusal(std::string_view name);

// Why what `url` serves may not run; empty when it may. A loopback server is
// asked for at the moment of the check: a port its owner gave up before the
// fetch could be taken by another user, which a debug tool accepts.
std::string UrlRefusal(std::string_view url);

// The users of the sockets listening on TCP `port` (IPv4 and IPv6, any
// address); nothing where the system does not say (no /proc/net).
std::optional<std::vector<uid_t>> ListenersOf(int port);

}  // namespace Holmfast::tool_sources
