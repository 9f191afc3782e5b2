-- The demo's network half: connects to the demo game server, sends one
-- message built with ByteBuffer and one carrying a pb message, prints the
-- echoes and every connection state; when the login window's button asks,
-- it logs in to the lobby, shows who is there and says hello in the chat
-- room, whose lines go to the lobby's chat list.
local demo_net = {}
local pb = require("pb")
local screens = require("common/screens")

local PID_PLAIN, PID_PROTO = 1001, 1002
local PID_LOGIN, PID_LOGIN_REPLY, PID_PLAYERS, PID_CHAT_SEND, PID_CHAT = 2001, 2002, 2003, 2004, 2005
local greetingType = "demo.Greeting"
local playerName = "player-" .. Holmfast.Util.ApplicationPlatform
local protocolLoaded = false
local onLoggedIn

-- Read through the host's loader, where the game's files are (a patched
-- copy in the data folder, or the package: on a phone an entry of the apk,
-- which io.open cannot read); done(ok) when it is loaded or cannot be.
local function loadProtocol(done)
  Holmfast.Util.DownLoadText(Holmfast.GlobalPath.GetRelPath("proto/demo.pb"), "", function(ok, bytes)
    done(ok and pb.load(bytes))
  end)
end

local function manager() return Holmfast.LuaHelper.GetNetManager() end

-- A lobby message: its id, the byte count, the pb message.
local function sendLobby(pid, typeName, fields)
  local body = pb.encode(typeName, fields)
  local message = Holmfast.ByteBuffer.New()
  message:WriteUShort(pid)
  message:WriteInt(#body)
  message:WriteBuffer(body)
  manager():SendMessage(message)
end

local lobbyTypes = { [PID_LOGIN_REPLY] = "demo.LoginReply", [PID_PLAYERS] = "demo.PlayerList",
                     [PID_CHAT] = "demo.ChatMessage" }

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

  loadProtocol(function(loaded)
    protocolLoaded = loaded
    if not loaded then return end
    local body = pb.encode(greetingType, { from = "demo", level = 7, items = { "sword", "shield" } })
    local message = Holmfast.ByteBuffer.New()
    message:WriteUShort(PID_PROTO)
    message:WriteInt(#body)
    message:WriteBuffer(body)
    manager():SendMessage(message)
  end)
end

demo_net.name = playerName

-- done() runs when the server has let the player in under `name`.
function demo_net.login(name, done)
  if not protocolLoaded then
    print("demo: no login: not connected, or the protocol (proto/demo.pb) could not be read here")
    return screens.loginRefused("no connection or no protocol")
  end
  onLoggedIn = done
  playerName = name
  sendLobby(PID_LOGIN, "demo.LoginRequest", { name = name })
end

function networkmgr.OnSocket(pid, buffer)
  if pid == PID_PLAIN then
    print(string.format("demo: echo %d: %d, %s", pid, buffer:ReadInt(), buffer:ReadString()))
  elseif pid == PID_PROTO then
    local greeting = pb.decode(greetingType, buffer:ReadBuffer(buffer:ReadInt()))
    print(string.format("demo: echo %d: %s at level %d with %s", pid, greeting.from, greeting.level,
                        table.concat(greeting.items, " and ")))
  elseif lobbyTypes[pid] and protocolLoaded then
    local m = pb.decode(lobbyTypes[pid], buffer:ReadBuffer(buffer:ReadInt()))
    if pid == PID_LOGIN_REPLY then
      print(string.format("demo: lobby login as %s: %s", m.name, m.ok and "welcome" or m.reason))
      if not m.ok then return screens.loginRefused(m.reason) end
      if onLoggedIn then onLoggedIn() end
      sendLobby(PID_CHAT_SEND, "demo.ChatSend", { text = "hello from " .. m.name })
    elseif pid == PID_PLAYERS then
      print("demo: lobby players: " .. table.concat(m.names or {}, ", "))
      screens.showPlayers(m.names or {}, playerName)
    else
      print(string.format("demo: chat %s: %s", m.from, m.text))
      screens.addChatLine(m.from, m.text)
    end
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
