// Which URLs the console's script tool runs without asking who serves them:
// https ones; plain http only from this machine's loopback (whose server's
// user is then checked, see ProfilerLogTest), never a look-alike host.
#include <gtest/gtest.h>

#include "debug/ScriptToolSources.h"

namespace {

TEST(ScriptToolSources, HttpsRunsAndPlainHttpOnlyFromTheLoopback) {
  const std::string elsewhere = "plain http:// from another machine could come from anyone on the network; use https://";
  const std::string scheme = "only https:// URLs, and http:// ones on this machine's loopback, run";
  struct Case {
    std::string url, refusal;
  } cases[] = {
      {"https://debug.example.com/lua_file/test.lua", ""},
      {"https://debug.example.com:8443/lua_file/test.lua?x=1", ""},
      {"http://192.168.1.20:6688/lua_file/test.lua", elsewhere},
      {"http://debug.example.com/lua_file/test.lua", elsewhere},
      {"http://127.0.0.1.example.com/lua_file/test.lua", elsewhere},
      {"http://127.0.0.1@example.com/lua_file/test.lua", elsewhere},
      {"http://0x7f000001/lua_file/test.lua", elsewhere},
      {"http://127.0.0.1:70000/lua_file/test.lua", "the URL names no valid host and port"},
      {"https:///lua_file/test.lua", "the URL names no valid host and port"},
      {"file:///etc/passwd", scheme},
      {"jar:file:///game.apk!/assets/debug_file/debug.lua", scheme},
      {"ftp://127.0.0.1/test.lua", scheme},
      {"", scheme},
  };
  for (const auto& c : cases) EXPECT_EQ(Holmfast::tool_sources::UrlRefusal(c.url), c.refusal) << c.url;
}

}  // namespace
