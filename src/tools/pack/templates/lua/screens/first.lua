-- {{name}}'s first screen: a title and a status line, laid out in the
-- project's design height (holmfast.json) from the bottom of the screen to
-- the top (docs/ui.md).
local first = {}

first.greeting = "hello, world"

local font, title, statusLine

local function label(parent, name, size, y)
  local object = Engine.GameObject.New(name)
  object.layer = 5
  object.transform:SetParent(parent.transform, false)
  object.transform.localPosition = Engine.Vector3.New(0, y, 0)
  local text = object:AddComponent("UILabel")
  text.font, text.fontSize, text.width, text.height, text.depth = font, size, 1000, size + 8, 1
  text.alignment = UILabel.Alignment.Center
  return text
end

local function build()
  -- The host's loading screen has done its work once the game plays.
  local loading = Engine.GameObject.Find("LoadingScreen")
  if loading then loading:SetActive(false) end
  local ui = Engine.GameObject.New("ui")
  ui.layer = 5
  ui:AddComponent("UIRoot")
  local eye = Engine.GameObject.New("camera")
  eye.transform:SetParent(ui.transform)
  local camera = eye:AddComponent("Engine.Camera")
  camera.orthographic, camera.orthographicSize, camera.cullingMask = true, 1, 2 ^ 5
  camera.nearClipPlane, camera.farClipPlane = -10, 10
  eye:AddComponent("UICamera")
  local panel = Engine.GameObject.New("first")
  panel.layer = 5
  panel.transform:SetParent(ui.transform, false)
  panel:AddComponent("UIPanel")
  font = UIFont.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
  title = label(panel, "title", 48, 40)
  statusLine = label(panel, "status", 24, -40)
  statusLine.text = "offline"
end

-- Shows the screen, made on the first call, with the greeting as it is now.
function first.show()
  if not title then build() end
  title.text = "{{name}}: " .. first.greeting
end

-- The status line says `text`.
function first.status(text)
  if statusLine then statusLine.text = text end
end

return first
