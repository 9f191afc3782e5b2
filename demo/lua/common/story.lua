-- The story video before the login window: the package's story/op.webm,
-- played once by Holmfast.VideoPlay with the story screen's skip button
-- over it. A UI texture shows only downloaded images, so the picture goes
-- to the material of a quad that a camera of its own shows, behind the
-- screen's camera.
local story = {}
local screens = require("common/screens")

local VIDEO = "story/op.webm"
local VIDEO_LAYER = 8

-- A quad filling the camera's height at the video's 16:9, both windings
-- so it faces the camera either way.
local function quadModel()
  local w = 16 / 9
  return string.format([=[{"model": 1, "name": "StoryQuad", "nodes": [{"name": "Picture"}],
    "meshes": [{"node": 0, "positions": [%f, -1, 0, %f, -1, 0, %f, 1, 0, %f, 1, 0],
                "uv": [0, 0, 1, 0, 1, 1, 0, 1], "subMeshes": [[0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2]]}]}]=],
    -w, w, w, -w)
end

local function makeScreen(screenTemplate)
  local window = Engine.GameObject.New("StoryVideo")
  window:SetActive(false)  -- VideoPlay takes its objects when it wakes
  local camera = Engine.GameObject.New("Camera"):AddComponent("Engine.Camera")
  camera.transform:SetParent(window.transform)
  camera.orthographic, camera.orthographicSize = true, 1
  camera.nearClipPlane, camera.farClipPlane = -10, 10
  camera.cullingMask = 2 ^ VIDEO_LAYER
  camera.clearFlags = Engine.CameraClearFlags.SolidColor
  camera.backgroundColor = Engine.Color.New(0, 0, 0)

  local quad = assert(Engine.Model.Parse(quadModel())):Instantiate(window.transform)
  local picture = quad.transform:GetChild(0).gameObject
  quad.layer, picture.layer = VIDEO_LAYER, VIDEO_LAYER
  local material = Engine.Material.New(Engine.Shader.Find("Unlit/Transparent Colored"))
  picture:GetComponent("Engine.SkinnedMeshRenderer").sharedMaterial = material

  local controls = Engine.GameObject.Instantiate(screenTemplate)
  controls.transform:SetParent(window.transform)
  -- The controls draw over the picture without clearing it.
  controls.transform:Find("Camera").gameObject:GetComponent("Engine.Camera").clearFlags = Engine.CameraClearFlags.Depth

  local player = window:AddComponent("Engine.VideoPlayer")
  player.targetMaterial = material
  local video = window:AddComponent("Holmfast.VideoPlay")
  video._window = window
  video._mediaPlayer = player
  video._chooseBox = controls.transform:Find("Window/ChooseBox").gameObject
  window:SetActive(true)
  return window, controls, video
end

-- Plays the video once; done(skipped) when it has ended, was skipped or
-- could not play.
function story.play(screenTemplate, done)
  local window, controls, video = makeScreen(screenTemplate)
  screens.showStory(controls, video)
  video:Play(VIDEO, function(state, skipped)
    print(string.format("demo: the story video reports state %d%s", state, skipped and " (skipped)" or ""))
    if state == 1 and screens.onShown then screens.onShown("story") end
    if state == 4 or state == 6 then
      -- VideoPlay hides the window when the video is over, not when it failed.
      window:SetActive(false)
      done(skipped)
    end
  end)
end

return story
