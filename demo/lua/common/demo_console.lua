-- The debug console: the host draws it collapsed ("DEBUGGER" with its FPS
-- button) over the game; F1 or the back-quote key opens it. Its buttons send
-- "@cmd.debugwnd.N" commands here, and the demo answers the three switches.
local M = {}

local console
local switches = { ["2"] = "logOpen", ["3"] = "showMsgLog", ["4"] = "showTrace" }

function HandleCommand(text)
  print("demo: console command " .. text)
  local which, value = text:match("^@cmd%.debugwnd%.(%d+)%$(%d)$")
  if console and switches[which] then console[switches[which]] = value == "1" end
  if console and text == "@cmd.debugwnd.5" then
    console.luaUpdateInfo = string.format("demo: %d Lua kilobytes in use", collectgarbage("count"))
  end
end

function M.start()
  -- A client built without the console does not even know its class.
  console = Holmfast.ProfilerLog and Engine.GameObject.Find("GameManager"):GetComponent("Holmfast.ProfilerLog")
  if not console then
    print("demo: this client was built without the debug console")
    return
  end
  console.AllowDebugging = true
  print("demo: the debug console is collapsed at the left; F1 or ` opens it")
end

return M
