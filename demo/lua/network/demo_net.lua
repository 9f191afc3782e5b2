-- The demo's network half: connects to the reference server, sends one
-- message built with ByteBuffer and one carrying a pb message, prints the
-- echoes and every connection state.
local demo_net = {}
local pb = require("pb")

local PID_PLAIN, PID_PROTO = 1001, 1002
local greetingType = "demo.Greeting"

local function loadProtocol()
  local file = io.open(Holmfast.Util.AppContentPath .. "proto/demo.pb", "rb")
  if not file then return false end
  local bytes = file:read("*a")
  file:close()
  return pb.load(bytes)
end

local function manager() return Holmfast.LuaHelper.GetNetManager() end

networkmgr = networkmgr or {}
for _, name in ipairs({ "OnConnecting", "OnReconnecting", "OnSocketDisconnectWait", "OnConnectFail",
                        "OnDisconnected", "OnSocketException" }) do
  networkmgr[name] = function() print("demo: network " .. name) end
end

function networkmgr.OnConnected()
  print("demo: network OnConnected")
  local plain = Holmfast.ByteBuffer.New()
  plain:WriteUShort(PID_PLAIN)
  plain:WriteInt(42)
  plain:WriteString("hello, server")
  manager():SendMessage(plain)

  if loadProtocol() then
    local body = pb.encode(greetingType, { from = "demo", level = 7, items = { "sword", "shield" } })
    local message = Holmfast.ByteBuffer.New()
    message:WriteUShort(PID_PROTO)
    message:WriteInt(#body)
    message:WriteBuffer(body)
    manager():SendMessage(message)
  end
end

function networkmgr.OnSocket(pid, buffer)
  if pid == PID_PLAIN then
    print(string.format("demo: echo %d: %d, %s", pid, buffer:ReadInt(), buffer:ReadString()))
  elseif pid == PID_PROTO then
    local greeting = pb.decode(greetingType, buffer:ReadBuffer(buffer:ReadInt()))
    print(string.format("demo: echo %d: %s at level %d with %s", pid, greeting.from, greeting.level,
                        table.concat(greeting.items, " and ")))
  end
end

function demo_net.start()
  local port = tonumber(os.getenv("HOLMFAST_DEMO_PORT") or "")
  if not port then
    print("demo: no server port given, staying offline")
    return
  end
  manager():ConnectToServer("127.0.0.1", port)
end

return demo_net
