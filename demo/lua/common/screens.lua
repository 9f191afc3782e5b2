-- The demo's screens, made from object templates (demo/assets/ui): the
-- login window with its name field and "remember me" box, then the lobby
-- with its chat list and channel, the other players, a volume slider, a
-- button that plays sparkles, a locked gray button, a label with a link
-- and a picture, and a gem to drag between two slots. Every button's click
-- goes through screens.click, whether the pointer or the demo's own
-- autoplay (common/autoplay) pressed it.
local screens = {}
local Util = Holmfast.Util

local fonts = {}
local story, login, lobby
local actions = {}
local chatLines = 0
local sparkTexture
-- What the server said before the lobby was up.
local early = { lines = {} }

local function find(root, path) return root.transform:Find(path).gameObject end
local function labelOf(root, path) return find(root, path):GetComponent("UILabel") end

local function versionText()
  local version = Holmfast.GameManager.versionCfg
  return "version " .. (version and version.version or "?")
end

-- Labels come from templates without a font (fonts are no asset kind):
-- every label below `object` gets the screens' font.
local function setFonts(object)
  local label = object:GetComponent("UILabel")
  if label then label.font = fonts.text end
  for i = 0, object.transform.childCount - 1 do setFonts(object.transform:GetChild(i).gameObject) end
end

function screens.click(go)
  local action = actions[go.name]
  if action then action(go) end
end

-- The lobby's click handler: a method of the lobby screen, which counts
-- the clicks and runs the clicked button's action.
local lobbyScreen = { clicks = 0, actions = {} }
function lobbyScreen:onClick(go)
  self.clicks = self.clicks + 1
  local action = self.actions[go.name]
  if action then action(go) end
end
local function lobbyClick(go)
  lobbyScreen:onClick(go)
end

local function onClicks(root, names)
  for name, action in pairs(names) do
    actions[name] = action
    UIEventListener.Get(find(root, "Window/" .. name)).onClick = screens.click
  end
end

-- The object of a button by its name, on the screen that is up.
function screens.button(name)
  local function up(root) return root and root.activeInHierarchy and root end
  local root = up(lobby) or up(story) or login
  return root and find(root, "Window/" .. name)
end

function screens.setFonts(text, pixel)
  fonts.text, fonts.pixel = text, pixel
  -- {coin} prints the coin in the lower right quarter of the pixel font's texture.
  Util.AddExpressionInfo("coin", 0.75, 0, 0.25)
end

-- The story video's controls: Skip asks whether to skip (pausing the
-- video), Yes skips, No plays on.
function screens.showStory(object, video)
  story = object
  local loading = Engine.GameObject.Find("LoadingScreen")
  if loading then loading:SetActive(false) end
  setFonts(story)
  actions.Skip = function() video:onClickContinue() end
  actions.Yes = function() video:onClickChooseBoxYes() end
  actions.No = function() video:onClickChooseBoxNo() end
  for _, path in ipairs({ "Window/Skip", "Window/ChooseBox/Yes", "Window/ChooseBox/No" }) do
    UIEventListener.Get(find(story, path)).onClick = screens.click
  end
end

-- Where "remember me" keeps the name between runs.
local function rememberedPath() return Util.DataPath .. "remembered-name.txt" end

-- loginAction(name) asks the server; a refusal comes to screens.loginRefused.
-- The name field starts with the remembered name, else with `name`.
function screens.showLogin(object, name, loginAction)
  login = object
  local loading = Engine.GameObject.Find("LoadingScreen")
  if loading then loading:SetActive(false) end
  setFonts(login)
  local field = find(login, "Window/Name"):GetComponent("UIInput")
  local remember = find(login, "Window/Remember"):GetComponent("UIToggle")
  local remembered = Util.LoadFile(rememberedPath())
  field.value = remembered ~= "" and remembered or name
  remember.value = remembered ~= ""
  remember.onChange = function(on) print("demo: remember me " .. (on and "on" or "off")) end
  labelOf(login, "Window/Version").text = versionText()
  local function logIn()
    local who = field.value
    if who == "" then
      labelOf(login, "Window/Status").text = "A name first, please"
      return
    end
    if remember.value then Util.CreateFile(rememberedPath(), who) else Util.DelFile(rememberedPath()) end
    labelOf(login, "Window/Status").text = "Logging in as " .. who .. "..."
    loginAction(who)
  end
  field.onSubmit = logIn
  onClicks(login, { Login = logIn })
  print("demo: the login window is up for " .. field.value .. (remembered ~= "" and " (remembered)" or ""))
  if screens.onShown then screens.onShown("login") end
end

-- The login window's controls, for the autoplay.
function screens.loginControls()
  return find(login, "Window/Name"):GetComponent("UIInput"), find(login, "Window/Remember"):GetComponent("UIToggle")
end

function screens.loginRefused(reason)
  if login then labelOf(login, "Window/Status").text = "Refused: " .. reason end
end

-- The chat list shows the last lines on rows made when the lobby opens
-- (the atlas's bundle is released after that, so rows are reused, the
-- oldest going to the end).
local chatRows = 8

function screens.addChatLine(from, text)
  if not lobby then
    early.lines[#early.lines + 1] = { from, text }
    return
  end
  local grid = find(lobby, "Chat/Grid")
  local line
  if chatLines < chatRows then
    line = grid.transform:GetChild(chatLines).gameObject
  else
    line = grid.transform:GetChild(0).gameObject
    line.transform:SetSiblingIndex(chatRows - 1)
  end
  chatLines = chatLines + 1
  line:SetActive(true)
  labelOf(line, "Text").text = string.format("[ffd27a]%s[-]  %s", from, text)
  grid:GetComponent("UIGrid"):Reposition()
end

function screens.showPlayers(names, me)
  if not lobby then
    early.players = { names, me }
    return
  end
  local others = {}
  for _, n in ipairs(names) do
    if n ~= me then others[#others + 1] = n end
  end
  labelOf(lobby, "Window/PlayersBox/Names").text = #others > 0 and table.concat(others, "\n") or "nobody else yet"
end

local function playSparkles()
  local sparks = find(lobby, "Window/Sparks"):GetComponent("Engine.ParticleSystem")
  sparks:Clear()
  sparks:AddBurst(0, 60)
  sparks:Play()
  print("demo: sparkles playing")
end

local function tryLocked(go)
  if go:GetComponent("UIButton").isEnabled then return end
  print("demo: " .. go.name .. " is locked (gray); nothing happens")
end

function screens.openRules(target)
  print("demo: the link to '" .. target .. "' was clicked")
  screens.addChatLine("demo", "the rules: be kind, and have fun")
end

local function setUpSparks()
  local sparks = find(lobby, "Window/Sparks"):GetComponent("Engine.ParticleSystem")
  local material = Engine.Material.New(Engine.Shader.Find("Unlit/Transparent Colored"))
  material.mainTexture = sparkTexture
  -- Over the panels' draw calls (3000 and up).
  material.renderQueue = 4000
  sparks.sharedMaterial = material
  sparks.shapeType = Engine.ParticleSystemShapeType.Sphere
  sparks.startColor = Engine.Color.New(1, 0.85, 0.3, 1)
end

-- A glow around the Sparkles button, drawn between the button (depth 4)
-- and its label (6) through the placeholder at depth 5 in between.
local function setUpGlow()
  local slot = find(lobby, "Window/Sparkle/GlowSlot")
  local glow = find(lobby, "Window/Sparkle/GlowSlot/Glow")
  local particles = glow:GetComponent("Engine.ParticleSystem")
  local material = Engine.Material.New(Engine.Shader.Find("Unlit/Transparent Colored"))
  material.mainTexture = sparkTexture
  particles.sharedMaterial = material
  particles.shapeType = Engine.ParticleSystemShapeType.Sphere
  particles.startColor = Engine.Color.New(0.55, 1, 1, 0.85)
  Util.BindEffectToWidget(slot, glow)
  Util.HandleEffectAnimator(glow)
  print("demo: a glow draws between the Sparkles button and its label")
end

-- The town behind the lobby: its camera draws first, with a bloom, and the
-- lobby's camera keeps that picture (it clears depth only). A fountain of
-- sparks glows in the corner.
function screens.showTown()
  local camera = Engine.GameObject.Find("TownCamera"):GetComponent("Engine.Camera")
  camera.backgroundColor = Engine.Color.New(0.06, 0.09, 0.2, 1)
  local fountain = Engine.GameObject.Find("Square/Fountain"):AddComponent("Engine.ParticleSystem")
  local material = Engine.Material.New(Engine.Shader.Find("Unlit/Transparent Colored"))
  material.mainTexture = sparkTexture
  fountain.sharedMaterial = material
  fountain.shapeType = Engine.ParticleSystemShapeType.Sphere
  fountain.shapeRadius = 0.05
  fountain.startSpeed, fountain.startLifetime, fountain.startSize = 0.22, 1.6, 0.07
  fountain.emissionRate, fountain.randomSeed = 30, 11
  fountain.startColor = Engine.Color.New(1, 0.8, 0.35, 1)
  fountain:Simulate(1.6)
  if lobby then find(lobby, "Camera"):GetComponent("Engine.Camera").clearFlags = Engine.CameraClearFlags.Depth end
  print("demo: the town's camera draws behind the lobby through a bloom")
end

function screens.setSparkTexture(texture) sparkTexture = texture end

-- The lobby's volume slider and channel list, for the autoplay.
function screens.lobbyControls()
  return find(lobby, "Window/Volume"):GetComponent("UISlider"),
    find(lobby, "Window/Channel"):GetComponent("UIPopupList")
end

function screens.showLobby(object)
  lobby = object
  setFonts(lobby)
  if login then login:SetActive(false) end
  labelOf(lobby, "Window/Version").text = versionText()
  labelOf(lobby, "Window/PlayersBox/Names").text = "nobody else yet"

  local grid, row = find(lobby, "Chat/Grid"), find(lobby, "Chat/Line")
  for i = 1, chatRows do Engine.GameObject.Instantiate(row, grid.transform).name = "line" .. i end
  local chat = find(lobby, "Chat"):GetComponent("UIPanel")
  chat.clipping = UIPanel.Clipping.SoftClip
  chat.clipRange = Engine.Vector4.New(0, 20, 580, 320)
  chat.clipSoftness = Engine.Vector2.New(4, 8)

  local rules = labelOf(lobby, "Window/Rules")
  rules.font = fonts.pixel
  rules.UseUrl = true
  rules.onClickUrl = screens.openRules

  local locked = find(lobby, "Window/Locked")
  locked:GetComponent("UIButton").isEnabled = false
  Util.SetGameObjectGray(locked, true, false)
  Util.SetGameObjectGray(find(lobby, "Window/Lock"), true, false)

  -- The volume of everything heard, and the chat's channel.
  local volume = find(lobby, "Window/Volume"):GetComponent("UISlider")
  Engine.AudioListener.volume = volume.value
  volume.onChange = function(value)
    Engine.AudioListener.volume = value
    print(string.format("demo: volume %.2f", value))
  end
  local channel = find(lobby, "Window/Channel"):GetComponent("UIPopupList")
  channel.onChange = function(name)
    print("demo: chat channel " .. name)
    screens.addChatLine("demo", "you are on #" .. name)
  end

  setUpSparks()
  setUpGlow()
  lobbyScreen.actions = { Sparkle = playSparkles, Locked = tryLocked }
  onClicks(lobby, { Sparkle = lobbyClick, Locked = lobbyClick })
  if early.players then screens.showPlayers(early.players[1], early.players[2]) end
  for _, line in ipairs(early.lines) do screens.addChatLine(line[1], line[2]) end
  if screens.onShown then screens.onShown("lobby") end
  print("demo: the lobby is up: chat and its channel, players, the volume, sparkles, a locked button, a link, "
    .. "a gem to drag")
end

return screens
