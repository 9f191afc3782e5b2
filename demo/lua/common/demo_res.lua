-- The demo's content, packed from demo/assets: the fonts, the story video's
-- controls, the login window and the lobby as object templates loaded from
-- bundles and cloned, the sparkles' texture, a scene change, a built-in
-- template, and every bundle
-- released again, with the reference counts logged on the way.
local M = {}
local screens = require("common/screens")

local res
local tasks = {}
local loaded = {}
local loginTask, login, lobbyTask, lobby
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
  screens.showTown()
  usage("after the scene change")
  -- Released without the lobby's clone: the bundles go, the lobby stays on
  -- screen (its textures and fonts live as long as the widgets that show
  -- them). The login window is done with, so its clone goes too.
  res:UnLoadRes(loginTask, login)
  res:UnLoadRes(lobbyTask)
  for _, task in ipairs(tasks) do res:UnLoadRes(task) end
  -- One release is carried out a frame.
  framesToRelease = 3 + #tasks
end

local function onUpdate()
  if framesToRelease < 0 then return end
  framesToRelease = framesToRelease - 1
  if framesToRelease == 0 then
    local clone = tostring(lobby):find("destroyed") and "destroyed" or "still on screen"
    print("demo: lobby and fonts released (the clone is " .. clone .. ")")
    usage("after the release")
  end
end

local function onLobby(_name, object)
  lobby = object
  print("demo: loaded a clone of " .. describe(object))
  local coin = object.transform:Find("Window/Coin").gameObject:GetComponent("UITexture")
  local texture = coin.mainTexture
  print(string.format("demo: its coin shows a %dx%d texture from another bundle", texture.width, texture.height))
  print("demo: the load depends on a ui/texture bundle: " .. tostring(res:GetIsDependTexture(lobbyTask)))
  usage("while the lobby is loaded")
  screens.showLobby(object)
  res:LoadScene("scenes/town")
end

function M.openLobby()
  lobbyTask = res:LoadRes("ui/lobby", "lobby", true, onLobby)
end

-- Each asset of `list` ({bundle, name}) loaded in turn, then done(assets by name).
local function loadAll(list, done)
  local function step(i)
    if i > #list then return done() end
    tasks[#tasks + 1] = res:LoadRes(list[i][1], list[i][2], false, function(_name, asset)
      loaded[list[i][2]] = asset
      step(i + 1)
    end)
  end
  step(1)
end

-- loginAction(name): the login window's button, asking the server.
function M.start(playerName, loginAction)
  res = Holmfast.LuaHelper.GetResManager()
  local banner = Holmfast.Util.LoadPrefab("resources/banner")
  if banner then
    local copy = Engine.GameObject.Instantiate(banner)
    print("demo: built-in banner: " .. copy:GetComponent("UILabel").text)
  end
  UpdateBeat:Add(onUpdate)
  res:initialize(function(ok)
    print("demo: resources ready: " .. tostring(ok))
    loadAll({ { "ui/fonts", "dejavusans" }, { "ui/fonts", "pixel" }, { "ui/fonts", "pixelfont" },
              { "ui/texture/common", "spark" }, { "ui/story", "story" } }, function()
      -- The outline font is a font asset; the pixel font a glyph table and its picture.
      local text = loaded.dejavusans
      local pixel = UIFont.FromBitmap(loaded.pixelfont.text, loaded.pixel)
      print("demo: the screens are set in " .. text.name .. " and the " .. pixel.name .. " bitmap font")
      screens.setFonts(text, pixel)
      screens.setSparkTexture(loaded.spark)
      require("common/story").play(loaded.story, function()
        loginTask = res:LoadRes("ui/login", "login", true, function(_name, object)
          login = object
          screens.showLogin(object, playerName, loginAction)
        end)
      end)
    end)
  end)
end

return M
