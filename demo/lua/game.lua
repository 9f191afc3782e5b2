-- The demo game: logs from game.Main, runs a repeating timer and a
-- per-frame listener, then quits.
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

function game.Main(startType, p1, p2)
  print(string.format("demo: game.Main(%s, %d, %d)", startType, p1, p2))
  local version = Holmfast.GameManager.versionCfg
  if version then print("demo: version " .. version:ToString()) end
  print("demo: md5 of 'holmfast' is " .. Holmfast.Util.md5("holmfast"))
  require("network/greeting").hello()
  require("network/demo_net").start()
  require("common/demo_res").start()
  require("common/demo_console").start()
  UpdateBeat:Add(onUpdate)
  Holmfast.Util.InvokeFunc(7, 500, true, 4)
end

function game.OnApplicationFocus(focus)
  print("demo: focus " .. tostring(focus))
end

function game.OnApplicationQuit()
  print(string.format("demo: quitting after %d frames and %d timer calls", frames, ticks))
end
