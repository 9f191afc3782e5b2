-- Off-screen there is nobody to click: with HOLMFAST_DEMO_SHOTS set (a path
-- prefix) the demo plays itself, clicking its own buttons through the
-- handlers the pointer calls, and saves a picture of each screen as
-- <prefix>-<screen>.png.
local autoplay = {}

local prefix = os.getenv("HOLMFAST_DEMO_SHOTS")
local steps = {}
local frame = 0
local shots

function autoplay.on() return prefix ~= nil end

-- fn() runs `frames` frames after the step before it.
function autoplay.after(frames, fn)
  if not prefix then return end
  local last = steps[#steps]
  steps[#steps + 1] = { at = math.max(frame, last and last.at or 0) + frames, fn = fn }
end

function autoplay.click(name, handler, go)
  print("demo: clicking " .. name)
  handler(go)
end

function autoplay.screenshot(screen)
  if not prefix then return end
  if not shots then
    shots = Engine.GameObject.New("Screenshots")
    Engine.GameObject.DontDestroyOnLoad(shots)
    shots:AddComponent("Holmfast.ScreenShotManager")
  end
  local path = prefix .. "-" .. screen .. ".png"
  Holmfast.ScreenShotManager.ScreenShotFullScreen(function(ok, texture)
    if ok and Holmfast.ScreenShotManager.SaveAsPng(texture, path) then
      print("demo: the " .. screen .. " screen is in " .. path)
    end
  end, 1)
end

local function onUpdate()
  frame = frame + 1
  while steps[1] and steps[1].at <= frame do
    table.remove(steps, 1).fn()
  end
end

if prefix then UpdateBeat:Add(onUpdate) end

return autoplay
