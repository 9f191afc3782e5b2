-- The demo's content, packed from demo/assets: an object template loaded from
-- a bundle and cloned, a scene change, a built-in template, and everything
-- released again, with the bundle reference counts logged on the way.
local M = {}

local res
local lobbyTask, lobby
local framesToRelease = -1

local function usage(when)
  print("demo: bundles in use " .. when)
  Holmfast.Util.PrintResMgrUsingState()
end

local function describe(object)
  local names = {}
  for i = 0, object.transform.childCount - 1 do
    names[#names + 1] = object.transform:GetChild(i).gameObject.name
  end
  return string.format("%s (children: %s)", object.name, table.concat(names, ", "))
end

layermgr = layermgr or {}

function layermgr.OnLevelWasLoaded(name, failed)
  if failed then
    print("demo: scene " .. name .. " failed to load")
    return
  end
  local sign = Engine.GameObject.Find("TownSign")
  print(string.format("demo: scene %s loaded, its sign says \"%s\"; the lobby %s", name,
    sign and sign:GetComponent("UILabel").text or "?",
    lobby.activeSelf and "survived the change" or "is gone"))
  usage("after the scene change")
  res:UnLoadRes(lobbyTask, lobby)
  framesToRelease = 3
end

local function onUpdate()
  if framesToRelease < 0 then return end
  framesToRelease = framesToRelease - 1
  if framesToRelease == 0 then
    print("demo: lobby released (the clone is " .. (tostring(lobby):find("destroyed") and "destroyed" or "alive") .. ")")
    usage("after the release")
  end
end

local function onLobby(name, object)
  lobby = object
  print("demo: loaded a clone of " .. describe(object))
  local coin = object.transform:Find("Coin").gameObject:GetComponent("UITexture")
  local texture = coin.mainTexture
  print(string.format("demo: its coin shows a %dx%d texture from another bundle", texture.width, texture.height))
  print("demo: the load depends on a ui/texture bundle: " .. tostring(res:GetIsDependTexture(lobbyTask)))
  usage("while the lobby is loaded")
  res:LoadScene("scenes/town")
end

function M.start()
  res = Holmfast.LuaHelper.GetResManager()
  local banner = Holmfast.Util.LoadPrefab("resources/banner")
  if banner then
    local copy = Engine.GameObject.Instantiate(banner)
    print("demo: built-in banner: " .. copy:GetComponent("UILabel").text)
  end
  UpdateBeat:Add(onUpdate)
  res:initialize(function(ok)
    print("demo: resources ready: " .. tostring(ok))
    lobbyTask = res:LoadRes("ui/lobby", "lobby", true, onLobby)
  end)
end

return M
