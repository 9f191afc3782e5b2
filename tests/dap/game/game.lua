-- The debugger tests' game: a per-frame tick that counts frames, a coroutine
-- that waits on the host frame by frame, a timer whose callback fails, and
-- an error that the game raises and catches itself.
game = {}
schedule = {}
local helper = require("common/helper")
local state = { frames = 0, label = "start" }

local function onUpdate()
  state.frames = state.frames + 1
  helper.note(state.frames) -- TICK
  if state.frames == 10 then Holmfast.Util.InvokeFunc(3, 1, false, 1) end
  if state.frames % 30 == 0 then print("test: frames " .. state.frames) end
end

local function walker(...)
  local steps = 0
  while true do
    steps = steps + 1
    coroutine.step(1) -- WALK
  end
end

function schedule.InvokeCallBack(id)
  local broken = nil
  return broken.field -- FAIL
end

function game.Main()
  print("test: main")
  UpdateBeat:Add(onUpdate)
  coroutine.start(walker, "first", 2)
  local ok, message = pcall(error, "on purpose")
  print("test: caught " .. message)
end

function game.OnApplicationQuit() end
