/*
 * Runs a Lua script against a real local server to check a message's whole round trip. The test
 * calls the script's connect function, the host's network callbacks then drive the script, which
 * sends on connecting and stores the echo in a Lua global, and the test runs frames until that
 * global appears.
 */
#include <gtest/gtest.h>

#include "script/ScriptHostFixture.h"
#include "script/UtilBridge.h"
#include "tools/server/ReferenceServer.h"
#include "engine/core/Component.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

// A script that connects, sends a message built with ByteBuffer, and records
// the connection states and the echoed fields.
const char* kNetworkScript = R"(
game = {}
networkmgr = {}
states = ""
function game.Main(k) started = k .. ":0:0" end
function networkmgr.OnConnected()
  states = states .. "connected "
  local b = Holmfast.ByteBuffer.New()
  b:WriteUShort(1001)
  b:WriteInt(-7)
  b:WriteString("héllo")
  b:WriteUUID("18446744073709551615")
  Holmfast.LuaHelper.GetNetManager():SendMessage(b)
end
function networkmgr.OnConnecting() states = states .. "connecting " end
function networkmgr.OnDisconnected() states = states .. "disconnected " end
function networkmgr.OnSocket(id, buffer)
  echoed = id .. "|" .. buffer:ReadInt() .. "|" .. buffer:ReadString() .. "|" .. buffer:ReadUUID()
end
function connect(port) return Holmfast.LuaHelper.GetNetManager():ConnectToServer("127.0.0.1", port) end
)";

class ScriptNetwork : public ScriptHostFixture {
 protected:
  ReferenceServer server;
};

TEST_F(ScriptNetwork, AScriptSendsAMessageAndReadsTheEcho) {
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  Package({{"game.lua", kNetworkScript}});
  Start();
  // The script must be loaded and game.Main run before its global connect function can be called.
  ASSERT_TRUE(StartedWith("game:0:0"));
  Util::CallMethod("", "connect", {static_cast<std::int32_t>(server.port())});
  // The once-per-second check reports the states; real I/O completes meanwhile.
  ASSERT_TRUE(FramesUntil([&] { return Eval("echoed") != "nil"; }, 2000));
  // The id comes as the callback's own argument, so the script reads just the three fields, in the
  // order they were written. The last is 2^64 - 1, which neither a double nor a signed 64-bit
  // integer holds exactly, hence its passage through Lua as text.
  EXPECT_EQ(Eval("echoed"), "1001|-7|héllo|18446744073709551615");
  EXPECT_NE(Eval("states").find("connected"), std::string::npos) << Eval("states");
}

}  // namespace
