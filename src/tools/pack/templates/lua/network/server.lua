-- {{name}} and the game server: connects to the port GAME_PORT names on
-- this machine (holmfast-server --demo there, docs/server.md), sends one
-- message and says what came back (docs/network.md).
local server = {}
local PID_HELLO = 1001

local show = function(_) end
local function manager() return Holmfast.LuaHelper.GetNetManager() end

networkmgr = networkmgr or {}
for _, name in ipairs({ "OnConnecting", "OnReconnecting", "OnSocketDisconnectWait", "OnConnectFail",
                        "OnDisconnected", "OnSocketException" }) do
  networkmgr[name] = function()
    print("{{name}}: network " .. name)
    show("game server: " .. name)
  end
end

function networkmgr.OnConnected()
  print("{{name}}: connected to the game server")
  local hello = Holmfast.ByteBuffer.New()
  hello:WriteUShort(PID_HELLO)
  hello:WriteString("hello from {{name}}")
  manager():SendMessage(hello)
end

function networkmgr.OnSocket(pid, buffer)
  if pid ~= PID_HELLO then return end
  local answer = buffer:ReadString()
  print("{{name}}: the game server answered: " .. answer)
  show("game server: " .. answer)
end

-- Connects when GAME_PORT is set; status(text) shows how it goes.
function server.connect(status)
  show = status
  local port = tonumber(os.getenv("GAME_PORT") or "")
  if not port then
    print("{{name}}: no GAME_PORT given, staying offline")
    return
  end
  manager():ConnectToServer("127.0.0.1", port)
end

return server
