-- The demo game: on a phone it first brings itself up to the patch server's
-- version (common/updater); then it logs from game.Main, runs a repeating
-- timer and a per-frame listener, talks to the game server and loads its
-- content.
game = {}
schedule = {}

local frames = 0
local ticks = 0

function schedule.InvokeCallBack(id, last)
  ticks = ticks + 1
  print(string.format("demo: timer %d fired (%d so far%s)", id, ticks, last and ", last" or ""))
end

local function onUpdate(dt, unscaled)
  frames = frames + 1
  if frames % 30 == 0 then
    print(string.format("demo: %d frames, last frame %.3f s", frames, unscaled))
  end
end

local function play()
  print("demo: md5 of 'holmfast' is " .. Holmfast.Util.md5("holmfast"))
  require("network/greeting").hello()
  require("network/demo_net").start()
  require("common/demo_res").start()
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
    print("demo: no update check (" .. (patchServer and "a desktop player runs its build as it is" or "no patch server given") .. ")")
    return play()
  end
  require("common/updater").run(patchServer, function(updating)
    if not updating then play() end
  end)
end

function game.OnApplicationFocus(focus)
  print("demo: focus " .. tostring(focus))
end

function game.OnApplicationQuit()
  print(string.format("demo: quitting after %d frames and %d timer calls", frames, ticks))
end
