-- The demo's content, packed from demo/assets: the lobby screen, an object
-- template loaded from a bundle and cloned, its font from another bundle, a
-- scene change, a built-in template, and every bundle released again, with
-- the reference counts logged on the way.
local M = {}

local res
local lobbyTask, fontTask, lobby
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
  -- Released without the clone: the bundles go, the lobby stays on screen
  -- (its texture and font live as long as the widgets that show them).
  res:UnLoadRes(lobbyTask)
  res:UnLoadRes(fontTask)
  framesToRelease = 3
end

local function onUpdate()
  if framesToRelease < 0 then return end
  framesToRelease = framesToRelease - 1
  if framesToRelease == 0 then
    print("demo: lobby and font released (the clone is " .. (tostring(lobby):find("destroyed") and "destroyed" or "still on screen") .. ")")
    usage("after the release")
  end
end

local function onFont(name, asset)
  -- Fonts travel as bytes assets; the lobby's title is printed with this one.
  local title = lobby.transform:Find("Window/Title").gameObject:GetComponent("UILabel")
  title.font = UIFont.FromBytes(asset.bytes)
  print("demo: the title is set in " .. title.font.name)
  res:LoadScene("scenes/town")
end

local function onLobby(name, object)
  lobby = object
  print("demo: loaded a clone of " .. describe(object))
  fontTask = res:LoadRes("ui/fonts", "dejavusans", false, onFont)
  local coin = object.transform:Find("Window/Coin").gameObject:GetComponent("UITexture")
  local texture = coin.mainTexture
  print(string.format("demo: its coin shows a %dx%d texture from another bundle", texture.width, texture.height))
  print("demo: the load depends on a ui/texture bundle: " .. tostring(res:GetIsDependTexture(lobbyTask)))
  usage("while the lobby is loaded")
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
