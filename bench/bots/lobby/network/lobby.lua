-- The demo server's lobby (docs/server.md): connect, log in by name, chat,
-- leave. Message bodies are a byte count and a protocol buffers message;
-- the few fields used here are written and read by hand.
local lobby = { heard = 0, players = 0 }
local LOGIN, LOGIN_REPLY, PLAYERS, CHAT_SEND, CHAT = 2001, 2002, 2003, 2004, 2005

local function manager() return Holmfast.LuaHelper.GetNetManager() end

-- Field 1 as a string (names and lines below 128 bytes).
local function textField(text) return string.char(10, #text) .. text end

local function send(pid, message)
  local buffer = Holmfast.ByteBuffer.New()
  buffer:WriteUShort(pid)
  buffer:WriteInt(#message)
  buffer:WriteBuffer(message)
  manager():SendMessage(buffer)
end

-- connected() runs once the connection is up (and after every reconnect).
function lobby.connect(host, port, connected)
  lobby.onConnected = connected
  manager():ConnectToServer(host, port)
end

-- done(ok) runs when the server has answered.
function lobby.login(name, done)
  lobby.onLogin = done
  send(LOGIN, textField(name))
end

function lobby.chat(text) send(CHAT_SEND, textField(text)) end

function lobby.leave() manager():Disconnect() end

networkmgr = networkmgr or {}
-- The states the lobby has nothing to do for (the network manager calls
-- every one, and logs one that is missing).
for _, name in ipairs({ "OnConnecting", "OnReconnecting", "OnSocketDisconnectWait", "OnConnectFail",
                        "OnDisconnected", "OnSocketException" }) do
  networkmgr[name] = function() end
end

function networkmgr.OnConnected()
  if lobby.onConnected then lobby.onConnected() end
end

function networkmgr.OnSocket(pid, buffer)
  if pid == LOGIN_REPLY then
    local reply = buffer:ReadBuffer(buffer:ReadInt())
    -- field 1 (ok) comes first when it is set
    local ok = reply:byte(1) == 8 and reply:byte(2) == 1
    if lobby.onLogin then lobby.onLogin(ok) end
  elseif pid == PLAYERS then
    lobby.players = lobby.players + 1
  elseif pid == CHAT then
    lobby.heard = lobby.heard + 1
  end
end

return lobby
