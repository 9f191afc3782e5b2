-- The demo game: on a phone it first brings itself up to the patch server's
-- version (the host's holmfast.update); then it logs from game.Main, runs a repeating
-- timer and a per-frame listener, talks to the game server and shows its
-- screens: the story video (common/story), the login window, then the
-- lobby.
game = {}
schedule = {}

local frames = 0
local ticks = 0

function schedule.InvokeCallBack(id, last)
  ticks = ticks + 1
  print(string.format("demo: timer %d fired (%d so far%s)", id, ticks, last and ", last" or ""))
end

local function onUpdate(_dt, unscaled)
  frames = frames + 1
  if frames % 30 == 0 then
    print(string.format("demo: %d frames, last frame %.3f s", frames, unscaled))
  end
end

-- What the autoplay does on each screen, as a player would.
local function playByItself(screen)
  local autoplay, screens = require("common/autoplay"), require("common/screens")
  local function click(name) autoplay.click(name, screens.click, screens.button(name)) end
  if screen == "story" then
    autoplay.after(10, function() autoplay.screenshot("story") end)
    autoplay.after(4, function() click("Skip") end)
    autoplay.after(4, function() click("ChooseBox/Yes") end)
  elseif screen == "login" then
    -- "Remember me" ticked, the name field taking the keyboard (its caret in the picture).
    autoplay.after(5, function()
      local field, remember = screens.loginControls()
      remember.value = true
      field.isSelected = true
    end)
    autoplay.after(10, function() autoplay.screenshot("login") end)
    autoplay.after(5, function() click("Login") end)
  else
    local volume, channel = screens.lobbyControls()
    autoplay.after(40, function() click("Sparkle") end)
    autoplay.after(4, function()
      volume.value = 0.6
      channel:Open()
    end)
    autoplay.after(4, function() autoplay.screenshot("lobby") end)
    autoplay.after(4, function()
      channel.value = "guild"
      channel:Close()
    end)
    autoplay.after(4, function() click("Locked") end)
    autoplay.after(2, function() autoplay.click("the rules link", screens.openRules, "rules") end)
  end
end

local function play()
  print("demo: md5 of 'holmfast' is " .. Holmfast.Util.md5("holmfast"))
  require("network/greeting").hello()
  local net, res = require("network/demo_net"), require("common/demo_res")
  net.start()
  if require("common/autoplay").on() then require("common/screens").onShown = playByItself end
  res.start(net.name, function(name) net.login(name, res.openLobby) end)
  require("common/demo_console").start()
  UpdateBeat:Add(onUpdate)
  Holmfast.Util.InvokeFunc(7, 500, true, 4)
end

function game.Main(startType, p1, p2)
  print(string.format("demo: game.Main(%s, %d, %d)", startType, p1, p2))
  local version = Holmfast.GameManager.versionCfg
  if version then print("demo: version " .. version:ToString()) end
  local patchServer = os.getenv("HOLMFAST_DEMO_PATCH_URL")
  if Holmfast.Util.IsResearchPlatform() or not patchServer then
    local why = patchServer and "a desktop player runs its build as it is" or "no patch server given"
    print("demo: no update check (" .. why .. ")")
    return play()
  end
  if startType ~= "ReStart" then require("common/autoplay").screenshot("start") end
  require("holmfast.update").run("demo", patchServer, function(updating)
    if not updating then play() end
  end)
end

function game.OnApplicationFocus(focus)
  print("demo: focus " .. tostring(focus))
end

function game.OnApplicationQuit()
  print(string.format("demo: quitting after %d frames and %d timer calls", frames, ticks))
end
